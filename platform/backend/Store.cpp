/*
 * Turns the raw rows of Query into single typed values. QueryText and QueryInt go through QueryOne
 * and read the first column; no row and a NULL there both give nullopt. The static converters
 * accept whichever type the engine returned and fall back to an empty string or 0.
 */
#include "platform/backend/Store.h"

#include <cmath>

namespace backend {

std::optional<StoreRow> Store::QueryOne(const char* sql, const std::vector<StoreValue>& params) {
    // The whole result is fetched before all but its first row is dropped, so the SQL's ordering
    // decides which row counts.
    auto rows = Query(sql, params);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

std::optional<std::string> Store::QueryText(const char* sql, const std::vector<StoreValue>& params) {
    auto row = QueryOne(sql, params);
    if (!row || row->empty() || IsNull(row->front())) return std::nullopt;
    return Text(row->front());
}

std::optional<std::int64_t> Store::QueryInt(const char* sql, const std::vector<StoreValue>& params) {
    auto row = QueryOne(sql, params);
    if (!row || row->empty() || IsNull(row->front())) return std::nullopt;
    return Int(row->front());
}

std::string Store::Text(const StoreValue& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    // Prints six decimals: 0.5 becomes "0.500000".
    if (auto d = std::get_if<double>(&v)) return std::to_string(*d);
    return {};
}

std::int64_t Store::Int(const StoreValue& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    // Rounds to nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(std::llround(*d));
    if (auto s = std::get_if<std::string>(&v)) {
        try {
            // Reads a leading number and ignores what follows, so "12abc" gives 12; text without
            // one, or out of range, throws and ends as 0.
            return std::stoll(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

double Store::Real(const StoreValue& v) {
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto s = std::get_if<std::string>(&v)) {
        try {
            return std::stod(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

}  // namespace backend
