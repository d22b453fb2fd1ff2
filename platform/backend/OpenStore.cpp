/*
 * Picks the store by the setting's prefix and finds the passwords in a PostgreSQL URI, so that
 * they can be detected or masked. Both password functions work from the same spans; a setting
 * without the prefix has none and passes through unchanged.
 */
#include "platform/backend/OpenStore.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/backend/PostgresStore.h"
#include "platform/backend/SqliteStore.h"

namespace backend {

bool IsPostgresSetting(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

namespace {

// Where the password sits in a URI: the span after "user:" in the authority, and the value of
// every "password=" option.
std::vector<std::pair<std::size_t, std::size_t>> PasswordSpans(const std::string& uri) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    if (!IsPostgresSetting(uri)) return spans;
    const std::size_t start = uri.find("://") + 3;
    const std::size_t authorityEnd = std::min(uri.find_first_of("/?", start), uri.size());
    // Searches backwards, so an '@' inside the password stays within the span.
    const std::size_t at = uri.rfind('@', authorityEnd);
    if (at != std::string::npos && at >= start) {
        const std::size_t colon = uri.find(':', start);
        if (colon < at) spans.emplace_back(colon + 1, at);
    }
    const std::size_t query = uri.find('?', start);
    // Steps from '?' to each '&', so key is the start of an option's name.
    for (std::size_t pos = query; pos != std::string::npos && pos < uri.size();) {
        const std::size_t key = pos + 1;
        const std::size_t end = std::min(uri.find('&', key), uri.size());
        if (uri.compare(key, 9, "password=") == 0) spans.emplace_back(key + 9, end);
        pos = end < uri.size() ? end : std::string::npos;
    }
    return spans;
}

}  // namespace

bool SettingHoldsPassword(const std::string& database) {
    for (auto [from, to] : PasswordSpans(database))
        if (to > from) return true;
    return false;
}

std::string RedactedSetting(const std::string& database) {
    std::string out = database;
    auto spans = PasswordSpans(database);
    // Replaces from the back, because "***" may change the length and shift the offsets after it.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) out.replace(it->first, it->second - it->first, "***");
    return out;
}

std::unique_ptr<Store> OpenStore(const std::string& database) {
    if (IsPostgresSetting(database)) return std::make_unique<PostgresStore>(database);
    return std::make_unique<SqliteStore>(database);
}

}  // namespace backend
