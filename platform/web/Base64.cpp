/*
 * Converts between bytes and Base64 text with OpenSSL's block functions. Decode first strips
 * blanks and checks the alphabet, length and padding itself, then corrects the length that OpenSSL
 * reports.
 */
#include "platform/web/Base64.h"

#include <openssl/evp.h>

#include <cctype>

namespace web {

std::string Base64::Encode(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return {};
    // Four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3) = 8. The
    // closing NUL that EVP_EncodeBlock writes lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
    out.resize(n < 0 ? 0 : std::size_t(n));
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t') clean += c;
    if (clean.empty()) return std::vector<std::uint8_t>{};
    if (clean.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(clean[i]);
        bool alpha = std::isalnum(c) || c == '+' || c == '/';
        if (c == '=') {
            // Padding only in the last two places, and nothing but padding after it.
            if (i + 2 < clean.size()) return std::nullopt;
            ++pad;
        } else if (!alpha || pad > 0) {
            return std::nullopt;
        }
    }
    std::vector<std::uint8_t> out(clean.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" reports 3, and taking off pad = 2
    // leaves the one real byte.
    out.resize(std::size_t(n) - pad);
    return out;
}

}  // namespace web
