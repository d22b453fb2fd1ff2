#include "core/crypto/AES.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/engine/Log.h"

namespace {

// Values stored by earlier runs depend on it: never change it.
constexpr char kBuiltInKey[] = "Kq7#Vd2mR9zL!x4pW8cN6tB$h3Jf5Ys&";
static_assert(sizeof(kBuiltInKey) - 1 == AES::KeySettingLength);

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx NewCtx() {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) throw std::runtime_error("AES: cannot allocate cipher context");
    return ctx;
}

const EVP_CIPHER* CipherFor(std::size_t keyLength) {
    switch (keyLength) {
        case 16: return EVP_aes_128_cbc();
        case 24: return EVP_aes_192_cbc();
        case 32: return EVP_aes_256_cbc();
        default: throw std::runtime_error("AES: the key must be 16, 24 or 32 bytes");
    }
}

bool IsKeySetting(const std::string& s) {
    if (s.size() != AES::KeySettingLength) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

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
        std::string message = "AES key setting: cannot read the settings file " + path;
        engine::Debug::LogError(message);
        throw std::runtime_error(message);
    }
    std::optional<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = Trim(line.substr(0, eq));
        if (name.empty() || name[0] == '#') continue;
        if (name == "aes_key") found = line.substr(eq + 1);
    }
    return found;
}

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

std::string AES::key() {
    if (const char* env = std::getenv("CARDTABLE_AES_KEY"); env && *env) {
        std::string k(env);
        if (!IsKeySetting(k)) RefuseSetting("CARDTABLE_AES_KEY");
        return k;
    }
    if (const char* path = std::getenv("CARDTABLE_SETTINGS"); path && *path) {
        if (auto k = KeyFromSettingsFile(path)) {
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
    const EVP_CIPHER* cipher = CipherFor(key.size());
    if (iv.size() != IvSize) throw std::invalid_argument("AES: the IV must be 16 bytes");

    auto ctx = NewCtx();
    std::vector<std::uint8_t> out(IvSize + (input.size() / 16 + 1) * 16);
    std::copy(iv.begin(), iv.end(), out.begin());
    int written = 0, last = 0;
    if (EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data() + IvSize, &written, input.data(),
                          static_cast<int>(input.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + IvSize + written, &last) != 1)
        throw std::runtime_error("AES: encryption failed");
    out.resize(IvSize + static_cast<std::size_t>(written + last));
    return out;
}

std::vector<std::uint8_t> AES::EncryptAES128(const std::vector<std::uint8_t>& input,
                                             const std::vector<std::uint8_t>& key) {
    if (input.empty()) throw std::invalid_argument("");
    if (key.empty()) throw std::invalid_argument("");
    CipherFor(key.size());
    std::vector<std::uint8_t> iv(IvSize);
    if (RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1)
        throw std::runtime_error("AES: no random bytes for the IV");
    return EncryptWithIV(input, key, iv);
}

std::vector<std::uint8_t> AES::DecryptAES128(const std::vector<std::uint8_t>& input,
                                             const std::vector<std::uint8_t>& key) {
    if (input.empty()) throw std::invalid_argument("Decryption Input is not set");
    if (key.empty()) throw std::invalid_argument("Decryption key empty");
    const EVP_CIPHER* cipher = CipherFor(key.size());
    if (input.size() < IvSize) throw std::runtime_error("AES: the data is shorter than its IV");
    const std::size_t cipherLength = input.size() - IvSize;
    if (cipherLength == 0 || cipherLength % 16 != 0)
        throw std::runtime_error("AES: the cipher text is not a whole number of blocks");

    auto ctx = NewCtx();
    std::vector<std::uint8_t> out(cipherLength);
    int written = 0, last = 0;
    if (EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key.data(), input.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &written, input.data() + IvSize,
                          static_cast<int>(cipherLength)) != 1)
        throw std::runtime_error("AES: decryption failed");
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw std::runtime_error("AES: the padding is invalid");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

std::string AES::ToBase64(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return {};
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::vector<std::uint8_t>> AES::FromBase64(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    const int pad = PaddingCount(text);
    for (std::size_t i = 0; i < text.size() - pad; ++i)
        if (!IsBase64Char(static_cast<unsigned char>(text[i]))) return std::nullopt;
    if (text.empty()) return std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n - pad));
    return out;
}

std::string AES::EncryptString(const std::string& PlainPassword) {
    return ToBase64(EncryptAES128(Bytes(PlainPassword), KeyBytes()));
}

std::string AES::DecryptString(const std::string& EncryptedPassword) {
    auto data = FromBase64(EncryptedPassword);
    if (!data) return {};
    auto plain = DecryptAES128(*data, KeyBytes());
    return {plain.begin(), plain.end()};
}

std::string AES::EncryptFromByteArray(const std::vector<std::uint8_t>& input) {
    return ToBase64(EncryptAES128(input, KeyBytes()));
}

std::optional<std::vector<std::uint8_t>> AES::DecryptToByteArray(const std::string& input) {
    auto data = FromBase64(input);
    if (!data) return std::nullopt;
    return DecryptAES128(*data, KeyBytes());
}
