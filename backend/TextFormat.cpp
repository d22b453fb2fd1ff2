/*
 * Scans the pattern once from left to right; inserted arguments are not scanned again, so braces
 * inside them stay as they are.
 */
#include "backend/TextFormat.h"

#include <cctype>

std::string TextFormat::Format(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t index = 0;
        bool digits = false;
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
            index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
            digits = true;
            // Keeps a long number from overflowing. The stop leaves `j` on a digit, not on a
            // brace, so the test below keeps "{1001}" as written.
            if (index > 1000) break;
            ++j;
        }
        if (!digits || j >= pattern.size() || pattern[j] != '}') {
            out += c;  // not a place: kept as written
            continue;
        }
        if (index < args.size()) out += args[index];
        i = j;
    }
    return out;
}
