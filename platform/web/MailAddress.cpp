/*
 * Decides by syntax alone whether a text is one plain mail address. IsBare cuts it at the last '@'
 * and tries each half against the two forms allowed there; no DNS or mailbox lookup is made.
 */
#include "platform/web/MailAddress.h"

#include <cstring>

namespace web {

namespace {
bool IsAtext(unsigned char c) {
    if (c >= 0x80) return true;  // international addresses
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating NUL, so a zero byte must be ruled out first.
    return c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

// Atoms joined by single dots: "a.b" passes, while "", ".a", "a." and "a..b" do not.
bool IsDotAtom(std::string_view s) {
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    char prev = 0;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (ch == '.') {
            if (prev == '.') return false;
        } else if (!IsAtext(c)) {
            return false;
        }
        prev = ch;
    }
    return true;
}

bool IsQuoted(std::string_view s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            // Steps over the escaped character. If that would be the closing quote, as in a lone
            // backslash between quotes, the text has no real end and is refused.
            if (++i + 1 >= s.size()) return false;
            continue;
        }
        if (c == '"' || c == '\r' || c == '\n' || c < 0x20) return false;
    }
    return true;
}

bool IsLiteral(std::string_view s) {
    if (s.size() < 3 || s.front() != '[' || s.back() != ']') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c <= 0x20 || c == '[' || c == ']' || c == '\\' || c == 0x7F) return false;
    }
    return true;
}
}  // namespace

bool MailAddress::IsBare(std::string_view text) {
    // The last '@' is the separator, because a quoted local part may hold one itself:
    // "a@b"@example.com has the domain example.com.
    auto at = text.rfind('@');
    if (at == std::string_view::npos) return false;
    std::string_view local = text.substr(0, at);
    std::string_view domain = text.substr(at + 1);
    return (IsDotAtom(local) || IsQuoted(local)) && (IsDotAtom(domain) || IsLiteral(domain));
}

}  // namespace web
