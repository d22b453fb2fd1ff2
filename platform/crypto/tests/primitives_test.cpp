/*
 * Checks the crypto wrappers against published answers, a round trip through AES-CBC, and the
 * inputs they must turn down.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/crypto/Primitives.h"

namespace {

using crypto::Bytes;
using crypto::Primitives;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string Hex(const Bytes& b) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // High four bits first, so the byte 0x5b becomes "5b".
    for (auto c : b) out += {kHex[c >> 4], kHex[c & 15]};
    return out;
}

// Known answers: RFC 4231 case 2 for HMAC-SHA-256, FIPS 180-2 "abc" for SHA-256.
TEST(CryptoPrimitives, KnownAnswers) {
    const Bytes data = Of("what do ya want for nothing?");
    EXPECT_EQ(Hex(Primitives::HmacSha256(Of("Jefe"), data.data(), data.size())),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    const Bytes abc = Of("abc");
    EXPECT_EQ(Hex(Primitives::Sha256(abc.data(), abc.size())),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CryptoPrimitives, CbcRoundTripAndPaddingFailure) {
    const Bytes key(32, 9), iv(16, 1), plain = Of("seat 3, trick 7");
    const Bytes cipher = Primitives::AesCbcEncrypt(plain, key, iv);
    // The text has 15 characters, so one byte of padding fills a single block.
    ASSERT_EQ(cipher.size(), 16u);
    Bytes back;
    ASSERT_TRUE(Primitives::AesCbcDecrypt(cipher.data(), cipher.size(), key, iv.data(), back));
    EXPECT_EQ(back, plain);
    // The first block alone decrypts to zeros, whose last byte is no padding.
    const Bytes zeros = Primitives::AesCbcEncrypt(Bytes(16, 0), key, iv);
    EXPECT_FALSE(Primitives::AesCbcDecrypt(zeros.data(), 16, key, iv.data(), back));
    // 20 bytes is none of the three AES key sizes, and the 8-byte IV below is half a block; both
    // must throw instead of returning data.
    EXPECT_THROW(Primitives::AesCbcEncrypt(plain, Bytes(20, 1), iv), crypto::CryptoError);
    EXPECT_THROW(Primitives::AesCbcEncrypt(plain, key, Bytes(8, 1)), crypto::CryptoError);
    // Two equal draws of 128 random bits are too unlikely to make this test unstable.
    EXPECT_NE(Primitives::RandomBytes(16), Primitives::RandomBytes(16));
}

}  // namespace
