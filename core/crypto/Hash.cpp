#include "core/crypto/Hash.h"

#include <openssl/evp.h>

#include <stdexcept>

std::string Hash::CalculateSHA256(const std::string& input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

std::string Hash::CalculateSHA256(const char* input) {
    if (input == nullptr) throw std::invalid_argument("input");
    return CalculateSHA256(std::string(input));
}
