/*
 * Holds typed values in a map that the constructor fills from a JSON file and Save writes back
 * whole. Changes touch only the map and raise dirty_; Save does nothing while that flag is clear,
 * and Write lowers it only after the new file has taken the old one's place, so a failed save is
 * tried again by the next one. On disk each value is an object with a single member whose name
 * gives its type: i, f, s, or x for hexadecimal text. SecureStorage passes its calls to a Prefs of
 * its own.
 */
#include "platform/engine/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Log.h"

namespace engine {

namespace {
std::atomic<long> g_crashAfter{-1};

// write may accept fewer bytes than asked, so the loop moves on by what was taken and repeats; a
// signal that interrupts it before any byte is no failure. False can leave part of the data in the
// file.
bool WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        // lo and hi narrow only the first byte after the lead; later ones take the plain 80 to BF.
        // That is where the special cases are caught: ED A0 80 would be a surrogate, and A0 is
        // above ED's limit of 9F.
        unsigned lo = 0x80, hi = 0xBF;
        if (c < 0x80) n = 0;
        else if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c == 0xE0) n = 2, lo = 0xA0;
        else if (c >= 0xE1 && c <= 0xEC) n = 2;
        else if (c == 0xED) n = 2, hi = 0x9F;
        else if (c >= 0xEE && c <= 0xEF) n = 2;
        else if (c == 0xF0) n = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) n = 3;
        else if (c == 0xF4) n = 3, hi = 0x8F;
        else return false;
        if (n > 0 && i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return false;
        }
        i += n + 1;
    }
    return true;
}

// Texts that are not UTF-8 are kept byte for byte as hexadecimal ("x"), since the file is JSON.
std::string ToHex(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
    return out;
}

// Accepts just what ToHex writes, an even count of lowercase digits: "4A" is refused, while "4a"
// gives 4 * 16 + 10 = 74.
std::optional<std::string> FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

// One stored entry, or nothing when it is not one this build can read within its type's range.
std::optional<Prefs::Value> ReadEntry(const nlohmann::json& v) {
    if (!v.is_object() || v.size() != 1) return std::nullopt;
    if (auto it = v.find("i"); it != v.end()) {
        if (it->is_number_integer()) {
            // The parser holds non-negative integers as unsigned; comparing them unsigned keeps a
            // number above the int64 range from turning negative and passing. 3000000000 is
            // refused, not wrapped.
            if (it->is_number_unsigned()) {
                const auto u = it->get<std::uint64_t>();
                if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
                return std::nullopt;
            }
            const auto n = it->get<std::int64_t>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return static_cast<int>(n);
        }
        return std::nullopt;
    }
    if (auto it = v.find("f"); it != v.end()) {
        if (!it->is_number()) return std::nullopt;
        const double d = it->get<double>();
        // Checked while still a double, since casting a value beyond float's range is undefined;
        // 1e39 is refused here.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(d);
    }
    if (auto it = v.find("s"); it != v.end()) {
        if (it->is_string()) return it->get<std::string>();
        return std::nullopt;
    }
    if (auto it = v.find("x"); it != v.end()) {
        if (!it->is_string()) return std::nullopt;
        if (auto text = FromHex(it->get<std::string>())) return *text;
    }
    return std::nullopt;
}

// Makes the rename itself durable.
void SyncFolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

void Prefs::CrashNextWriteAfter(long bytes) { g_crashAfter = bytes; }

Prefs::Prefs(std::string path) : path_(std::move(path)) { Load(); }

Prefs::~Prefs() {
    try {
        Save();
    } catch (...) {
        // Nothing may leave a destructor; Save has logged what it could.
    }
}

// A file that cannot be opened leaves the map empty without an error. After that, damage counts at
// two levels: one bad entry loses only itself, while text that does not parse or has no entries
// object sends the whole file aside.
void Prefs::Load() {
    if (path_.empty()) return;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(ss.str());
        const auto& entries = j.at("entries");
        if (!entries.is_object()) throw std::runtime_error("the entries are not an object");
        std::vector<std::string> unread;
        for (auto& [k, v] : entries.items()) {
            if (auto value = ReadEntry(v)) values_[k] = std::move(*value);
            else unread.push_back(k);
        }
        // Left out, they read as absent; the next save drops them.
        for (const auto& k : unread)
            Debug::LogError("Stored preference \"" + k + "\" in " + path_ + " is not a value in range; ignored");
    } catch (const std::exception& e) {
        // Keep the unreadable file aside rather than overwrite it.
        std::string aside = path_ + ".corrupt";
        std::rename(path_.c_str(), aside.c_str());
        values_.clear();
        Debug::LogError("Stored preferences in " + path_ + " could not be read (" + e.what() +
                        "); kept as " + aside);
    }
}

bool Prefs::Save() {
    if (!dirty_) return true;
    if (path_.empty()) {
        dirty_ = false;
        return true;
    }
    try {
        return Write();
    } catch (const std::exception& e) {
        Debug::LogError("Stored preferences could not be saved to " + path_ + ": " + e.what());
        return false;
    }
}

// The whole text goes to a temp file beside the real one, and path_ is touched only by the rename.
// Each early return leaves dirty_ set and the old file in place.
bool Prefs::Write() {
    nlohmann::json entries = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        // JSON has no infinity or NaN: dump would write null, which ReadEntry refuses, so such a
        // float is stored as 0. The map itself is not changed.
        if (auto* i = std::get_if<int>(&v)) entries[k] = {{"i", *i}};
        else if (auto* f = std::get_if<float>(&v)) entries[k] = {{"f", std::isfinite(*f) ? *f : 0.f}};
        else if (const auto& text = std::get<std::string>(v); IsUtf8(text)) entries[k] = {{"s", text}};
        else entries[k] = {{"x", ToHex(text)}};
    }
    // dump throws on strings that are not UTF-8, hence the check of texts above and of keys in
    // Set.
    std::string text = nlohmann::json{{"version", 1}, {"entries", entries}}.dump();
    std::string tmp = path_ + ".tmp";
    // Owner-only from the first byte: the values may be personal.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Debug::LogError("Stored preferences could not be written to " + tmp + ": " + std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);
    // Taking the limit resets it, so one call breaks one write, by whichever Prefs writes first. 0
    // is a limit too and leaves an empty temp file.
    long crash = g_crashAfter.exchange(-1);
    if (crash >= 0) {
        WriteAll(fd, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(crash)));
        ::close(fd);
        return false;
    }
    // The data must be on disk before the rename; otherwise a power cut could keep the new name
    // with incomplete contents.
    bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Debug::LogError("Stored preferences could not be saved to " + path_ + ": " + std::strerror(errno));
        return false;
    }
    SyncFolderOf(path_);
    dirty_ = false;
    return true;
}

bool Prefs::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(def);
}

int Prefs::GetInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}

float Prefs::GetFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // No conversion between types: a key set with SetInt to 5 gives def here, not 5.
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return def;
}

void Prefs::Set(std::string_view key, Value v) {
    if (!IsUtf8(key)) {
        // Keys are the app's own names; one that is not text is a fault of the caller.
        Debug::LogError("Stored preference key \"" + ToHex(key) + "\" (hexadecimal) is not UTF-8; not stored");
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
        // An equal value leaves dirty_ alone, so setting the same thing every frame costs no
        // write. The variant compares its type as well: 1 replaced by 1.0f is a change.
        if (it->second == v) return;
        it->second = std::move(v);
    } else {
        values_.emplace(std::string(key), std::move(v));
    }
    dirty_ = true;
}

void Prefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void Prefs::SetInt(std::string_view key, int value) { Set(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { Set(key, value); }

void Prefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void Prefs::DeleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

std::optional<std::string> SecureStorage::Get(std::string_view key) const {
    // Tells an absent key from a stored empty text; GetString alone would return "" for both.
    if (!store_.HasKey(key)) return std::nullopt;
    return store_.GetString(key);
}
void SecureStorage::Set(std::string_view key, std::string_view value) { store_.SetString(key, value); }
void SecureStorage::Delete(std::string_view key) { store_.DeleteKey(key); }
void SecureStorage::Clear() { store_.DeleteAll(); }

}  // namespace engine
