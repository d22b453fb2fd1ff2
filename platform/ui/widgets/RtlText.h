#pragma once
// Tests for right-to-left (Arabic-script, Persian) text in UTF-8.
#include <string>
#include <string_view>

namespace ui {

struct RtlText {
    // A code point of a right-to-left script (Arabic, Persian, Hebrew, their presentation forms).
    static bool IsRtlCodePoint(char32_t c);
    // The text holds at least one right-to-left letter.
    static bool ContainsRtl(std::string_view utf8);
    // The first strong letter of the text is right to left (how a paragraph's direction is chosen).
    static bool StartsRtl(std::string_view utf8);
};

// UTF-8 helpers used by the widgets. Malformed bytes decode as U+FFFD, one per byte.
struct Utf8 {
    static std::u32string Decode(std::string_view s);
    static std::string Encode(const std::u32string& s);
    static std::string Encode(char32_t c);
    static std::size_t Length(std::string_view s);  // code points
};

}  // namespace ui
