#pragma once
// Stored preferences: typed key-value pairs kept in a file that is replaced atomically (temp file,
// fsync, rename, fsync of the folder), so a crash leaves either the old or the new file; or only in
// memory (tests). The file is owner-only. A text that is not UTF-8 is kept byte for byte; a key that
// is not UTF-8 is refused with a logged error. A stored entry this build cannot read, or a number
// out of its type's range, reads as absent. Saving never throws.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Prefs {
public:
    using Value = std::variant<int, float, std::string>;

    // An empty path keeps everything in memory.
    explicit Prefs(std::string path = {});
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    bool HasKey(std::string_view key) const;
    // A key stored with another type reads as the default.
    std::string GetString(std::string_view key, std::string_view def = "") const;
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file now when something changed; the app also calls it at the end of each frame.
    bool Save();
    bool Dirty() const { return dirty_; }
    const std::string& path() const { return path_; }
    const std::map<std::string, Value, std::less<>>& entries() const { return values_; }

    // Test hook: the next write stops after this many bytes of the temp file, as if killed.
    static void CrashNextWriteAfter(long bytes);

private:
    void Load();
    bool Write();
    void Set(std::string_view key, Value v);
    std::string path_;
    bool dirty_ = false;
    std::map<std::string, Value, std::less<>> values_;
};

// Secure device storage: text values in a separate file that only the owner may read.
class SecureStorage {
public:
    explicit SecureStorage(std::string path = {}) : store_(std::move(path)) {}
    std::optional<std::string> Get(std::string_view key) const;
    void Set(std::string_view key, std::string_view value);
    void Delete(std::string_view key);
    void Clear();
    bool Save() { return store_.Save(); }

private:
    Prefs store_;
};

}  // namespace engine
