/*
 * Turns bytes or text into encrypted Base64 text and back under a configurable key. The text
 * methods go through Seal and Open, which derive one key for the cipher and one for the tag from
 * the setting; Open hands data that does not look sealed to DecryptAES128. The byte-level methods
 * use the caller's key as it is and add no tag. Nothing is kept between calls: KeyBytes looks the
 * setting up each time, so writing and reading must see the same setting.
 */
#include "core/crypto/AES.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/crypto/Primitives.h"
#include "platform/engine/Log.h"
#include "platform/web/Base64.h"

namespace {

// Values stored by earlier runs depend on it: never change it.
constexpr char kBuiltInKey[] = "Kq7#Vd2mR9zL!x4pW8cN6tB$h3Jf5Ys&";
// sizeof counts the closing zero of the literal, hence the 1 taken off.
static_assert(sizeof(kBuiltInKey) - 1 == AES::KeySettingLength);

using crypto::Primitives;

// The sealed text form: a version byte, the IV, the cipher text and an HMAC-SHA-256 of the three
// before it. Its length is 1 more than a whole number of blocks, which the earlier form (IV and
// cipher text only) never is, so both read.
constexpr std::uint8_t kSealedVersion = 1;
constexpr std::size_t kTagSize = Primitives::Sha256Size;
// The shortest sealed form has 1 + 16 + 16 + 32 = 65 bytes, since padding makes even a single
// plain byte fill one block.
constexpr std::size_t kSealedMinimum = 1 + AES::IvSize + Primitives::AesBlockSize + kTagSize;

void CheckKey(std::size_t size) {
    if (size != 16 && size != 24 && size != 32) throw std::runtime_error("AES: the key must be 16, 24 or 32 bytes");
}

// Separate keys for the cipher and the tag, both drawn from the key setting.
std::vector<std::uint8_t> SubKey(const std::vector<std::uint8_t>& key, const char* purpose) {
    // The purpose is part of the hashed label, so the two keys differ. The 32-byte digest selects
    // AES-256 whatever the length of the incoming key. Changing the label would make sealed texts
    // already stored fail their tag.
    const std::string label = std::string("cardtable ") + purpose;
    auto k = Primitives::HmacSha256(key, reinterpret_cast<const std::uint8_t*>(label.data()), label.size());
    return k;
}

bool IsSealed(const std::vector<std::uint8_t>& data) {
    // A 65-byte sealed form gives 65 % 16 = 1, while the earlier form of the same plain text has
    // 32 bytes and gives 0. The size test comes first, so data[0] exists when it is read.
    return data.size() >= kSealedMinimum && data.size() % Primitives::AesBlockSize == 1 && data[0] == kSealedVersion;
}

std::vector<std::uint8_t> Seal(const std::vector<std::uint8_t>& plain, const std::vector<std::uint8_t>& key) {
    if (plain.empty()) throw std::invalid_argument("");
    const auto iv = Primitives::RandomBytes(AES::IvSize);
    const auto cipher = Primitives::AesCbcEncrypt(plain, SubKey(key, "cipher"), iv);
    std::vector<std::uint8_t> out;
    out.reserve(1 + iv.size() + cipher.size() + kTagSize);
    out.push_back(kSealedVersion);
    out.insert(out.end(), iv.begin(), iv.end());
    out.insert(out.end(), cipher.begin(), cipher.end());
    // The tag covers everything in out so far, so it has to be computed after the version, IV and
    // cipher text are in place and before it is appended itself.
    const auto tag = Primitives::HmacSha256(SubKey(key, "tag"), out.data(), out.size());
    out.insert(out.end(), tag.begin(), tag.end());
    return out;
}

std::vector<std::uint8_t> Open(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& key) {
    if (data.empty()) throw std::invalid_argument("Decryption Input is not set");
    if (!IsSealed(data)) return AES::DecryptAES128(data, key);  // written by an earlier build
    // For 65 bytes, body is 33: the tag starts at offset 33, and the cipher text has 33 - 1 - 16 =
    // 16 bytes.
    const std::size_t body = data.size() - kTagSize;
    const auto tag = Primitives::HmacSha256(SubKey(key, "tag"), data.data(), body);
    if (!Primitives::SameInConstantTime(tag.data(), data.data() + body, kTagSize))
        throw std::runtime_error("AES: the value fails its integrity check");
    std::vector<std::uint8_t> plain;
    const std::uint8_t* iv = data.data() + 1;
    if (!Primitives::AesCbcDecrypt(iv + AES::IvSize, body - 1 - AES::IvSize, SubKey(key, "cipher"), iv, plain))
        throw std::runtime_error("AES: the padding is invalid");
    return plain;
}

bool IsKeySetting(const std::string& s) {
    if (s.size() != AES::KeySettingLength) return false;
    // The range starts at the space (0x20), so a blank at either end counts toward the 32
    // characters.
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// A malformed setting stops the call instead of falling through to the next source, so nothing is
// encrypted under a key other than the configured one.
[[noreturn]] void RefuseSetting(const std::string& source) {
    // The value itself stays out of the log.
    std::string message = "AES key setting from " + source + " is not 32 printable ASCII characters";
    engine::Debug::LogError(message);
    throw std::runtime_error(message);
}

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// "aes_key" of a key=value settings file; nothing when the file does not set it.
std::optional<std::string> KeyFromSettingsFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A file that is named but cannot be opened is an error; only a readable file without the
        // entry counts as "not set".
        std::string message = "AES key setting: cannot read the settings file " + path;
        engine::Debug::LogError(message);
        throw std::runtime_error(message);
    }
    std::optional<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode can leave the carriage return of a CRLF line end in place, and it would make
        // a 32-character key 33 long.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only the first '=' splits the line, so the value may contain more of them.
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = Trim(line.substr(0, eq));
        if (name.empty() || name[0] == '#') continue;
        // The value is taken untrimmed because blanks may belong to the key. When the name occurs
        // twice, the later line wins.
        if (name == "aes_key") found = line.substr(eq + 1);
    }
    return found;
}

// Looks at the last two characters separately: "QQ==" gives 2, "QUI=" gives 1.
int PaddingCount(const std::string& text) {
    int pad = 0;
    if (!text.empty() && text.back() == '=') ++pad;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++pad;
    return pad;
}

bool IsBase64Char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> KeyBytes() { return Bytes(AES::key()); }

}  // namespace

// An empty variable counts as unset, and a settings file without the entry leads on to the
// built-in key.
std::string AES::key() {
    if (const char* env = std::getenv("CARDTABLE_AES_KEY"); env && *env) {
        std::string k(env);
        if (!IsKeySetting(k)) RefuseSetting("CARDTABLE_AES_KEY");
        return k;
    }
    if (const char* path = std::getenv("CARDTABLE_SETTINGS"); path && *path) {
        if (auto k = KeyFromSettingsFile(path)) {
            // A bare "aes_key=" yields an empty text rather than no value, so it is refused here.
            if (!IsKeySetting(*k)) RefuseSetting("the settings file");
            return *k;
        }
    }
    return kBuiltInKey;
}

std::vector<std::uint8_t> AES::EncryptWithIV(const std::vector<std::uint8_t>& input,
                                             const std::vector<std::uint8_t>& key,
                                             const std::vector<std::uint8_t>& iv) {
    if (input.empty()) throw std::invalid_argument("");
    if (key.empty()) throw std::invalid_argument("");
    CheckKey(key.size());
    if (iv.size() != IvSize) throw std::invalid_argument("AES: the IV must be 16 bytes");
    // The result starts as a copy of the IV, because DecryptAES128 expects it in the first 16
    // bytes.
    std::vector<std::uint8_t> out(iv);
    const auto cipher = Primitives::AesCbcEncrypt(input, key, iv);
    out.insert(out.end(), cipher.begin(), cipher.end());
    return out;
}

std::vector<std::uint8_t> AES::EncryptAES128(const std::vector<std::uint8_t>& input,
                                             const std::vector<std::uint8_t>& key) {
    // EncryptWithIV repeats these tests; having them here too refuses a bad call before any random
    // bytes are drawn.
    if (input.empty()) throw std::invalid_argument("");
    if (key.empty()) throw std::invalid_argument("");
    CheckKey(key.size());
    return EncryptWithIV(input, key, Primitives::RandomBytes(IvSize));
}

std::vector<std::uint8_t> AES::DecryptAES128(const std::vector<std::uint8_t>& input,
                                             const std::vector<std::uint8_t>& key) {
    if (input.empty()) throw std::invalid_argument("Decryption Input is not set");
    if (key.empty()) throw std::invalid_argument("Decryption key empty");
    CheckKey(key.size());
    if (input.size() < IvSize) throw std::runtime_error("AES: the data is shorter than its IV");
    const std::size_t cipherLength = input.size() - IvSize;
    // An input of 48 bytes leaves 32 of cipher text, two blocks. Exactly 16 bytes would be an IV
    // with nothing to decrypt.
    if (cipherLength == 0 || cipherLength % 16 != 0)
        throw std::runtime_error("AES: the cipher text is not a whole number of blocks");
    std::vector<std::uint8_t> out;
    if (!Primitives::AesCbcDecrypt(input.data() + IvSize, cipherLength, key, input.data(), out))
        throw std::runtime_error("AES: the padding is invalid");
    return out;
}

std::string AES::ToBase64(const std::vector<std::uint8_t>& bytes) { return web::Base64::Encode(bytes); }

std::optional<std::vector<std::uint8_t>> AES::FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    const int pad = PaddingCount(text);
    // Only the counted padding is skipped, so '=' elsewhere is refused: "QQ=A" counts 1, and the
    // loop meets the '=' at index 2. The subtraction cannot wrap, as the length is either 0 with
    // no padding or at least 4.
    for (std::size_t i = 0; i < text.size() - pad; ++i)
        if (!IsBase64Char(static_cast<unsigned char>(text[i]))) return std::nullopt;
    return web::Base64::Decode(text);
}

std::string AES::EncryptString(const std::string& PlainPassword) {
    return ToBase64(Seal(Bytes(PlainPassword), KeyBytes()));
}

std::string AES::DecryptString(const std::string& EncryptedPassword) {
    auto data = FromBase64(EncryptedPassword);
    // EncryptString refuses empty text, so an empty result never stands for a value it wrote.
    if (!data) return {};
    auto plain = Open(*data, KeyBytes());
    return {plain.begin(), plain.end()};
}

std::string AES::EncryptFromByteArray(const std::vector<std::uint8_t>& input) {
    return ToBase64(Seal(input, KeyBytes()));
}

std::optional<std::vector<std::uint8_t>> AES::DecryptToByteArray(const std::string& input) {
    auto data = FromBase64(input);
    // Only the Base64 step answers with no value; later failures leave Open as exceptions.
    if (!data) return std::nullopt;
    return Open(*data, KeyBytes());
}
