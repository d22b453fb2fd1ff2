/*
 * Looks a setting up in the environment first and then scans the settings file line by line; an
 * unset path or a file that cannot be opened gives nothing.
 */
#include "platform/web/LocalSettings.h"

#include <cstdlib>
#include <fstream>

namespace web {

namespace {
std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

std::optional<std::string> LocalSettings::Get(const std::string& envName, const std::string& fileKey) {
    // A variable that is set but empty still wins over the file.
    if (const char* v = std::getenv(envName.c_str())) return std::string(v);
    const char* path = std::getenv("CARDTABLE_SETTINGS");
    if (!path || !*path) return std::nullopt;
    std::ifstream in(path);
    std::string line;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        // Splits at the first '=', so a value may itself contain '='.
        auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        // The scan goes on after a match, so the last of several equal keys counts.
        if (Trim(t.substr(0, eq)) == fileKey) found = Trim(t.substr(eq + 1));
    }
    return found;
}

}  // namespace web
