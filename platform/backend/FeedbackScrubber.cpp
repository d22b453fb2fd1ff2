/*
 * Scrub cleans a text in stages, each working on the result of the one before: the caller's exact
 * secrets go first, while they are still whole, then e-mail addresses, then one walk from left to
 * right. The walk tries a labelled value, a long token and a digit run, in that order, and copies
 * what fits none of them. It looks back at the working text, not at its output, so a mark just
 * written does not affect the next match. LastFour stands apart and masks a single number.
 */
#include "platform/backend/FeedbackScrubber.h"

#include <array>
#include <string_view>

namespace backend {

namespace {

// Plain ASCII ranges, so the outcome does not depend on the locale, and the bytes of a UTF-8
// letter outside ASCII match none of these tests.
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Alnum(char c) { return Digit(c) || Letter(c); }
bool WordChar(char c) { return Alnum(c) || c == '_' || c == '-'; }
bool TokenChar(char c) { return WordChar(c) || c == '+' || c == '/' || c == '='; }
bool LocalChar(char c) { return Alnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; }
bool DomainChar(char c) { return Alnum(c) || c == '.' || c == '-'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr std::size_t kLongestNumber = 12;  // digits; dates and clock times stay below
constexpr std::size_t kLongestToken = 32;   // characters; player ids (16) stay below

// Words ending so name a credential: the value after them goes.
constexpr std::array<std::string_view, 9> kLabels = {"password", "passwd", "secret", "token", "ticket",
                                                     "apikey", "api_key", "api-key", "authorization"};

// Compares the end of the word, ignoring case: "X-API-KEY" becomes "x-api-key", whose last seven
// characters are "api-key". "tickets" does not match, since the label has to end the word.
bool IsLabel(std::string_view word) {
    std::string lower;
    for (char c : word) lower += Lower(c);
    for (auto label : kLabels)
        if (lower.size() >= label.size() && lower.compare(lower.size() - label.size(), label.size(), label) == 0) return true;
    return false;
}

std::string ReplaceAll(std::string text, const std::string& what, const char* with) {
    // The limit also turns away an empty text, which find would match at every position.
    if (what.size() < 4) return text;  // a short "secret" would eat ordinary words
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p))
        text.replace(p, what.size(), with);
    return text;
}

std::string ScrubEmails(const std::string& text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
        if (at < copied) continue;
        std::size_t b = at;
        while (b > copied && LocalChar(text[b - 1])) --b;
        std::size_t e = at + 1;
        while (e < text.size() && DomainChar(text[e])) ++e;
        while (e > at + 1 && (text[e - 1] == '.' || text[e - 1] == '-')) --e;
        const std::string_view domain(text.data() + at + 1, e - at - 1);
        const auto dot = domain.rfind('.');
        // The domain needs a name before its last dot and two characters after it: "x.yz" has 4 -
        // 1 - 1 = 2 and goes, "x.y" has 1 and stays. A full stop closing the sentence was trimmed
        // above, so it remains in the text.
        if (b == at || dot == std::string_view::npos || dot == 0 || domain.size() - dot - 1 < 2) continue;
        out.append(text, copied, b - copied);
        out += FeedbackScrubber::EmailMark;
        copied = e;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

}  // namespace

std::string FeedbackScrubber::Scrub(const std::string& input, const std::vector<std::string>& knownSecrets) {
    std::string text = input;
    for (const auto& s : knownSecrets) text = ReplaceAll(std::move(text), s, SecretMark);
    text = ScrubEmails(text);

    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const bool wordStart = WordChar(text[i]) && (i == 0 || !TokenChar(text[i - 1]));
        if (wordStart) {
            std::size_t e = i;
            while (e < text.size() && WordChar(text[e])) ++e;
            // "password: x", "X-API-KEY=x", "SessionTicket = x"
            std::size_t v = e;
            if (v < text.size() && (text[v] == '"' || text[v] == '\'')) ++v;  // a JSON key
            while (v < text.size() && text[v] == ' ') ++v;
            if (v < text.size() && (text[v] == ':' || text[v] == '=') && IsLabel(std::string_view(text).substr(i, e - i))) {
                std::size_t s = v + 1;
                while (s < text.size() && (text[s] == ' ' || text[s] == '"' || text[s] == '\'')) ++s;
                std::size_t end = s;
                while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\r' && text[end] != '\t' &&
                       text[end] != '"' && text[end] != '\'' && text[end] != ',' && text[end] != '}' && text[end] != ';')
                    ++end;
                // An empty value, as in "token:" at the end, hides nothing and falls to the checks
                // below.
                if (end > s) {
                    // The label and its separators stay readable: "SessionTicket = x" becomes
                    // "SessionTicket = [hidden]".
                    out.append(text, i, s - i);
                    out += SecretMark;
                    i = end;
                    continue;
                }
            }
        }
        if (TokenChar(text[i]) && (i == 0 || !TokenChar(text[i - 1]))) {
            std::size_t e = i;
            bool digit = false, letter = false;
            while (e < text.size() && TokenChar(text[e])) {
                digit = digit || Digit(text[e]);
                letter = letter || Letter(text[e]);
                ++e;
            }
            // Both kinds are required, so a long plain word or a drawn line of '=' stays, and
            // digits alone are left to the number check.
            if (e - i >= kLongestToken && digit && letter) {
                out += SecretMark;
                i = e;
                continue;
            }
        }
        if (Digit(text[i])) {
            // Digits with single spaces or dashes between groups, as card numbers are written.
            std::size_t e = i, digits = 0, last = i;
            while (e < text.size()) {
                if (Digit(text[e])) {
                    ++digits;
                    last = ++e;
                } else if ((text[e] == ' ' || text[e] == '-') && e + 1 < text.size() && Digit(text[e + 1]) && e > i) {
                    ++e;
                } else {
                    break;
                }
            }
            // "2024-05-01 12:30" counts 8 + 2 = 10 digits up to the colon and stays; "1234 5678
            // 9012" counts 12 and becomes one mark.
            if (digits >= kLongestNumber) {
                out += NumberMark;
                i = last;
                continue;
            }
            out.append(text, i, last - i);
            i = last;
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string FeedbackScrubber::LastFour(const std::string& number) {
    std::string digits;
    for (char c : number)
        if (Digit(c)) digits += c;
    if (digits.empty()) return {};
    // Four digits or fewer are masked whole, as showing the last four would show everything.
    // "12-34 56" has six digits and gives "**3456".
    if (digits.size() <= 4) return std::string(digits.size(), '*');
    return std::string(digits.size() - 4, '*') + digits.substr(digits.size() - 4);
}

}  // namespace backend
