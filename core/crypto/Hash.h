#pragma once
// SHA-256 digests as lower-case hexadecimal text.
#include <string>

class Hash {
public:
    static std::string CalculateSHA256(const std::string& input);
    // A null text is refused with std::invalid_argument.
    static std::string CalculateSHA256(const char* input);
};
