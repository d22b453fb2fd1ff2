/*
 * Hashes text byte for byte and spells the digest with two hexadecimal digits a byte, 64
 * characters in all.
 */
#include "core/crypto/Hash.h"

#include "platform/crypto/Primitives.h"

#include <stdexcept>

std::string Hash::CalculateSHA256(const std::string& input) {
    const auto digest =
        crypto::Primitives::Sha256(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (std::size_t i = 0; i < digest.size(); ++i) {
        // High four bits first: 0xA7 gives 'a', then '7'.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

std::string Hash::CalculateSHA256(const char* input) {
    // Tested first because building a std::string from null is undefined.
    if (input == nullptr) throw std::invalid_argument("input");
    return CalculateSHA256(std::string(input));
}
