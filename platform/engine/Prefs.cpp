#include "platform/engine/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Log.h"

namespace engine {

namespace {
std::atomic<long> g_crashAfter{-1};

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
}  // namespace

void Prefs::CrashNextWriteAfter(long bytes) { g_crashAfter = bytes; }

Prefs::Prefs(std::string path, bool ownerOnly) : path_(std::move(path)), ownerOnly_(ownerOnly) { Load(); }

Prefs::~Prefs() { Save(); }

void Prefs::Load() {
    if (path_.empty()) return;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        auto j = nlohmann::json::parse(ss.str());
        for (auto& [k, v] : j.at("entries").items()) {
            if (v.contains("i")) values_[k] = v["i"].get<int>();
            else if (v.contains("f") && v["f"].is_number()) values_[k] = v["f"].get<float>();
            else if (v.contains("s")) values_[k] = v["s"].get<std::string>();
        }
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
    nlohmann::json entries = nlohmann::json::object();
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) entries[k] = {{"i", *i}};
        else if (auto* f = std::get_if<float>(&v)) entries[k] = {{"f", std::isfinite(*f) ? *f : 0.f}};
        else entries[k] = {{"s", std::get<std::string>(v)}};
    }
    std::string text = nlohmann::json{{"version", 1}, {"entries", entries}}.dump();
    std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly_ ? 0600 : 0644);
    if (fd < 0) {
        Debug::LogError("Stored preferences could not be written to " + tmp + ": " + std::strerror(errno));
        return false;
    }
    if (ownerOnly_) ::fchmod(fd, 0600);
    long crash = g_crashAfter.exchange(-1);
    if (crash >= 0) {
        WriteAll(fd, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(crash)));
        ::close(fd);
        return false;
    }
    bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
        Debug::LogError("Stored preferences could not be saved to " + path_ + ": " + std::strerror(errno));
        return false;
    }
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
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return def;
}

void Prefs::Set(std::string_view key, Value v) {
    auto it = values_.find(key);
    if (it != values_.end()) {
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
    if (!store_.HasKey(key)) return std::nullopt;
    return store_.GetString(key);
}
void SecureStorage::Set(std::string_view key, std::string_view value) { store_.SetString(key, value); }
void SecureStorage::Delete(std::string_view key) { store_.DeleteKey(key); }
void SecureStorage::Clear() { store_.DeleteAll(); }

}  // namespace engine
