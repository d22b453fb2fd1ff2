#pragma once
// Encryption of values kept in stored preferences: AES in CBC mode with PKCS #7 padding, a fresh
// random 16-byte IV in front of the cipher text, Base64 for the text forms. The key is a
// 32-character setting (AES-256) read afresh on every call.
//
// The text forms are sealed: a version byte, the IV and cipher text under a key drawn from the
// setting, and an HMAC-SHA-256 tag over them under another, so a damaged or forged text fails
// before anything is decrypted. Texts of the earlier form (IV and cipher text under the setting
// itself, no tag) still decrypt.
//
// Errors: std::invalid_argument for empty input or key, std::runtime_error for a key of the wrong
// size, short or damaged data, a tag that does not match, bad padding and a broken key setting.
// Text that is not Base64 decrypts to the empty text / no value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AES {
public:
    static constexpr std::size_t IvSize = 16;
    static constexpr std::size_t KeySettingLength = 32;

    // IV and cipher text, no tag; the AES variant follows the key's length (16, 24 or 32 bytes).
    static std::vector<std::uint8_t> EncryptAES128(const std::vector<std::uint8_t>& input,
                                                   const std::vector<std::uint8_t>& key);
    static std::vector<std::uint8_t> DecryptAES128(const std::vector<std::uint8_t>& input,
                                                   const std::vector<std::uint8_t>& key);

    static std::string EncryptString(const std::string& PlainPassword);
    static std::string DecryptString(const std::string& EncryptedPassword);
    static std::string EncryptFromByteArray(const std::vector<std::uint8_t>& input);
    static std::optional<std::vector<std::uint8_t>> DecryptToByteArray(const std::string& input);

    // The key setting: CARDTABLE_AES_KEY, else "aes_key" in the file named by CARDTABLE_SETTINGS,
    // else the built-in key. A configured key must be 32 printable ASCII characters.
    static std::string key();

    // Encryption with a caller-chosen IV, for known-answer checks; production code uses
    // EncryptAES128, which draws the IV from the system's random source.
    static std::vector<std::uint8_t> EncryptWithIV(const std::vector<std::uint8_t>& input,
                                                   const std::vector<std::uint8_t>& key,
                                                   const std::vector<std::uint8_t>& iv);

    // Strict RFC 4648 Base64 (standard alphabet, "=" padding, no whitespace).
    static std::string ToBase64(const std::vector<std::uint8_t>& bytes);
    static std::optional<std::vector<std::uint8_t>> FromBase64(const std::string& text);
};
