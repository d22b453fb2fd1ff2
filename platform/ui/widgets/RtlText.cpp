/*
 * Converts between UTF-8 and code points, and judges text direction by code point ranges. The
 * direction tests decode first, and ASCII digits and punctuation decide nothing. Malformed input
 * does not stop the decoder: it yields U+FFFD and goes on, and the encoder puts the same character
 * in place of invalid code points.
 */
#include "platform/ui/widgets/RtlText.h"

namespace ui {

bool RtlText::IsRtlCodePoint(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) ||   // Hebrew, Arabic, Syriac, Thaana, Arabic supplements
           (c >= 0xFB1D && c <= 0xFDFF) ||   // Hebrew and Arabic presentation forms A
           (c >= 0xFE70 && c <= 0xFEFF) ||   // Arabic presentation forms B
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

namespace {
bool IsLtrLetter(char32_t c) {
    // Besides ASCII letters, everything from 0xC0 up to the Hebrew range counts, except the
    // multiplication and division signs.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c >= 0x00C0 && c < 0x0590 && c != 0x00D7 && c != 0x00F7;
}
// Arabic-Indic digits are numbers, not letters: they do not set a direction.
bool IsRtlLetter(char32_t c) {
    return RtlText::IsRtlCodePoint(c) && !(c >= 0x0660 && c <= 0x0669) && !(c >= 0x06F0 && c <= 0x06F9);
}
}  // namespace

bool RtlText::ContainsRtl(std::string_view utf8) {
    for (char32_t c : Utf8::Decode(utf8))
        if (IsRtlLetter(c)) return true;
    return false;
}

bool RtlText::StartsRtl(std::string_view utf8) {
    // The first letter with a direction decides: digits, then a Latin letter, then Hebrew gives
    // false.
    for (char32_t c : Utf8::Decode(utf8)) {
        if (IsRtlLetter(c)) return true;
        if (IsLtrLetter(c)) return false;
    }
    return false;
}

std::u32string Utf8::Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // Stays 0 for a byte that cannot start a sequence, such as a lone 0x80, which marks it
        // malformed below.
        int len = 0;
        char32_t cp = 0;
        if (b < 0x80) { len = 1; cp = b; }
        else if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
        // The length is checked before the loop, so a sequence cut off at the end is never read
        // past it.
        bool ok = len > 0 && i + len <= s.size();
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t minOf[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused.
        if (ok && (cp < minOf[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Skipping a single byte keeps a good character that follows a broken lead: C3 41
            // gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

std::string Utf8::Encode(char32_t c) {
    std::string out;
    // Replaced before the length is chosen, so a surrogate comes out as the three bytes of U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string Utf8::Encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out += Encode(c);
    return out;
}

std::size_t Utf8::Length(std::string_view s) { return Decode(s).size(); }

}  // namespace ui
