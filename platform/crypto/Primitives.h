#pragma once
// The few cryptographic building blocks the app uses, on OpenSSL, which stays behind this header.
// Every call is stateless and may run on any thread.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace crypto {

using Bytes = std::vector<std::uint8_t>;

// A cipher set-up that cannot be made (a key of the wrong size, an IV that is not 16 bytes).
struct CryptoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Primitives {
public:
    static constexpr std::size_t AesBlockSize = 16;
    static constexpr std::size_t Sha256Size = 32;

    // Bytes from the system's cryptographic random source; throws CryptoError when it has none.
    static Bytes RandomBytes(std::size_t count);

    // AES in CBC mode with PKCS #7 padding; the variant follows the key's size (16, 24 or 32).
    static Bytes AesCbcEncrypt(const Bytes& plain, const Bytes& key, const Bytes& iv);
    // False when the padding does not come out right (a damaged value or another key).
    static bool AesCbcDecrypt(const std::uint8_t* cipher, std::size_t size, const Bytes& key, const std::uint8_t* iv,
                              Bytes& plain);

    static Bytes Sha256(const std::uint8_t* data, std::size_t size);
    static Bytes HmacSha256(const Bytes& key, const std::uint8_t* data, std::size_t size);
    // Compares in time that does not depend on where the two differ.
    static bool SameInConstantTime(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);
};

}  // namespace crypto
