#include "platform/backend/PostgresStore.h"

#include <cstring>

#include "platform/pgsql/Connection.h"

namespace backend {

namespace {
// Any fixed number; every process sharing the database takes the same lock for migrations.
constexpr std::int64_t kSchemaLock = 0x6361726474626c;  // "cardtbl"
}  // namespace

template <typename F>
auto PostgresStore::Guarded(const char* sql, F&& f) {
    if (!failOn_.empty() && sql && std::strstr(sql, failOn_.c_str())) {
        failOn_.clear();
        throw StoreError("the database failed (forced)");
    }
    try {
        return f();
    } catch (const pgsql::Error& e) {
        if (e.IsConflict()) throw StoreConflict(e.what());
        throw StoreError(e.what());
    }
}

PostgresStore::PostgresStore(const std::string& conninfo) {
    try {
        conn_ = std::make_unique<pgsql::Connection>(conninfo);
    } catch (const pgsql::Error& e) {
        throw StoreError(std::string("cannot open the backend database: ") + e.what());
    }
}

PostgresStore::~PostgresStore() = default;

std::vector<StoreRow> PostgresStore::Query(const char* sql, const std::vector<StoreValue>& params) {
    return Guarded(sql, [&] { return conn_->Query(sql, params); });
}

std::int64_t PostgresStore::Execute(const char* sql, const std::vector<StoreValue>& params) {
    return Guarded(sql, [&] { return conn_->Execute(sql, params); });
}

void PostgresStore::Begin() {
    Guarded(nullptr, [&] { conn_->Begin(); });
}

void PostgresStore::Commit() {
    Guarded(nullptr, [&] { conn_->Commit(); });
}

void PostgresStore::Rollback() {
    Guarded(nullptr, [&] { conn_->Rollback(); });
}

bool PostgresStore::InTransaction() const { return conn_->InTransaction(); }

void PostgresStore::Exclusive(const std::function<void()>& fn) {
    // A session lock, taken before the transaction's snapshot, so the one who waited sees what
    // the other committed. The server drops it with the session should this process die.
    Query("SELECT pg_advisory_lock(?)", {kSchemaLock});
    try {
        fn();
    } catch (...) {
        try {
            if (conn_->InTransaction()) conn_->Rollback();
            Query("SELECT pg_advisory_unlock(?)", {kSchemaLock});
        } catch (...) {
        }
        throw;
    }
    Query("SELECT pg_advisory_unlock(?)", {kSchemaLock});
}

}  // namespace backend
