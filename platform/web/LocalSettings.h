#pragma once
// Settings of this installation that never come from the backend: an environment variable, else
// a key of the settings file named by CARDTABLE_SETTINGS (key=value lines, '#' starts a comment).
// Read afresh on every call.
#include <optional>
#include <string>

namespace web {

struct LocalSettings {
    static std::optional<std::string> Get(const std::string& envName, const std::string& fileKey);
};

}  // namespace web
