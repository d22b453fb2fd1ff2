#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// Standard Base64 with padding (pictures in player data travel this way).
struct Base64 {
    static std::string Encode(const std::vector<std::uint8_t>& bytes);
    // Blanks and line breaks are skipped; anything else that is not Base64 gives nothing.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace web
