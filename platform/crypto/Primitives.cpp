/*
 * Wraps OpenSSL's random source, AES-CBC, SHA-256, HMAC and constant-time comparison in calls on
 * byte vectors. Failed library calls become a CryptoError, except for a decryption whose final
 * block does not check out, which returns false. Output buffers are made large enough for the
 * worst case first and cut to the length OpenSSL reports.
 */
#include "platform/crypto/Primitives.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

namespace crypto {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The unique_ptr owns the context, so it is freed on the throwing paths too.
CipherCtx NewCtx() {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw CryptoError("AES: cannot allocate cipher context");
    return ctx;
}

const EVP_CIPHER* CbcFor(std::size_t keySize) {
    switch (keySize) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: throw CryptoError("AES: the key must be 16, 24 or 32 bytes");
    }
}

// OpenSSL takes lengths as int. Stopping two blocks short of INT_MAX leaves room for the padding
// block, so written + last cannot overflow.
int Length(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX) - 2 * Primitives::AesBlockSize)
        throw CryptoError("AES: the data is too long");
    return static_cast<int>(size);
}

}  // namespace

Bytes Primitives::RandomBytes(std::size_t count) {
    Bytes out(count);
    if (count > 0 && RAND_bytes(out.data(), Length(count)) != 1) throw CryptoError("no random bytes");
    return out;
}

Bytes Primitives::AesCbcEncrypt(const Bytes& plain, const Bytes& key, const Bytes& iv) {
    const EVP_CIPHER* cipher = CbcFor(key.size());
    if (iv.size() != AesBlockSize) throw CryptoError("AES: the IV must be 16 bytes");
    auto ctx = NewCtx();
    // PKCS #7 adds 1 to 16 bytes, so a full last block still gains another: 15 bytes give 16, and
    // 16 give 32.
    Bytes out((plain.size() / AesBlockSize + 1) * AesBlockSize);
    int written = 0, last = 0;
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(), Length(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw CryptoError("AES: encryption failed");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

bool Primitives::AesCbcDecrypt(const std::uint8_t* cipherText, std::size_t size, const Bytes& key,
                               const std::uint8_t* iv, Bytes& plain) {
    // iv must point to 16 readable bytes, as no size comes with it, and cipherText must not lie
    // inside plain, which is overwritten next.
    const EVP_CIPHER* cipher = CbcFor(key.size());
    auto ctx = NewCtx();
    plain.assign(size + AesBlockSize, 0);
    int written = 0, last = 0;
    if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), plain.data(), &written, cipherText, Length(size)) != 1)
        throw CryptoError("AES: decryption failed");
    // Also fails when size is zero or no multiple of 16. Only the padding is tested, so true does
    // not prove that the key or the data was right.
    if (EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &last) != 1) {
        plain.clear();
        return false;
    }
    plain.resize(static_cast<std::size_t>(written + last));
    return true;
}

Bytes Primitives::Sha256(const std::uint8_t* data, std::size_t size) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr) != 1)
        throw CryptoError("SHA-256 digest failed");
    out.resize(length);
    return out;
}

Bytes Primitives::HmacSha256(const Bytes& key, const std::uint8_t* data, std::size_t size) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    static const std::uint8_t kNoKey = 0;
    // data() of an empty vector may be null, and OpenSSL can read a null key as none given; kNoKey
    // supplies a real address with length 0.
    if (!HMAC(EVP_sha256(), key.empty() ? &kNoKey : key.data(), Length(key.size()), data, size, out.data(), &length))
        throw CryptoError("HMAC-SHA-256 failed");
    out.resize(length);
    return out;
}

bool Primitives::SameInConstantTime(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
    // Both buffers must hold size bytes, so callers compare lengths beforehand.
    return CRYPTO_memcmp(a, b, size) == 0;
}

}  // namespace crypto
