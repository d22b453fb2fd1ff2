/*
 * Runs the service's SQL over a single SQLite connection. Query and Execute take the same path:
 * Prepared finds or compiles the statement, Bind rewinds it and sets its parameters, then it is
 * stepped to the end and reset for its next use. SQLite result codes become StoreError in Check.
 * The statement cache and the transaction flag are shared by these calls without a lock, and the
 * connection is opened without SQLite's own mutex, so two threads must not be inside one store at
 * once.
 */
#include "platform/backend/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace backend {

SqliteStore::SqliteStore(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // SQLite usually hands back a handle even when opening fails, so the message is copied out
    // before the close frees it. A null handle means it could not be allocated.
    if (rc != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the backend database: " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    // WAL keeps readers off the writer's back; NORMAL sync is durable at every checkpoint and
    // never corrupts, which is what a game service needs.
    // Turning a new file to WAL needs it to itself, and SQLite answers "locked" at once rather
    // than waiting when another process opens the same new file; wait for it as for any lock.
    for (int attempt = 0;; ++attempt) {
        try {
            Query("PRAGMA journal_mode=WAL");
            break;
        } catch (const StoreError&) {
            // Only a busy database is worth another try: 500 pauses of 10 ms add up to about five
            // seconds. A constructor that throws never reaches the destructor, so the statements
            // and the connection are released here before the error goes on.
            if (attempt >= 500 || sqlite3_errcode(db_) != SQLITE_BUSY) {
                for (auto& [sql, st] : statements_) sqlite3_finalize(st);
                statements_.clear();
                sqlite3_close(db_);
                db_ = nullptr;
                throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    Execute("PRAGMA synchronous=NORMAL");
    // SQLite holds this setting per connection, not in the file, so each open has to switch it on.
    Execute("PRAGMA foreign_keys=ON");
}

SqliteStore::~SqliteStore() {
    // Statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    if (db_) sqlite3_close(db_);
}

// Done and row are ordinary answers of a step, so they pass like OK. The text comes from the
// connection's latest error, so call this before another SQLite call replaces it.
void SqliteStore::Check(int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

sqlite3_stmt* SqliteStore::Prepared(const char* sql) {
    // The forced failure comes before the cache lookup, so statements already prepared fail too.
    // Clearing the text first makes it strike once.
    if (!failOn_.empty() && std::string(sql).find(failOn_) != std::string::npos) {
        failOn_.clear();
        throw StoreError("disk I/O error (forced)");
    }
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    // Check throws before the insert below, so a statement that does not compile is never cached.
    Check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr), "prepare");
    statements_.emplace(sql, st);
    return st;
}

void SqliteStore::Bind(sqlite3_stmt* st, const std::vector<StoreValue>& params) {
    // A cached statement may still hold the state and values of its last run, and SQLite refuses
    // to bind to one that is mid-run, so it is rewound and emptied first.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    int n = sqlite3_bind_parameter_count(st);
    if (n != static_cast<int>(params.size()))
        throw StoreError("statement takes " + std::to_string(n) + " parameters, " + std::to_string(params.size()) +
                         " given");
    for (int i = 0; i < n; ++i) {
        const StoreValue& v = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        // SQLite numbers parameters from 1 while the vector starts at 0. Text is bound as
        // SQLITE_TRANSIENT, so SQLite makes its own copy and the cached statement does not point
        // into the caller's strings.
        if (auto p = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(st, i + 1, *p);
        else if (auto d = std::get_if<double>(&v)) rc = sqlite3_bind_double(st, i + 1, *d);
        else if (auto s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(st, i + 1, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else rc = sqlite3_bind_null(st, i + 1);
        Check(rc, "bind");
    }
}

std::vector<StoreRow> SqliteStore::Query(const char* sql, const std::vector<StoreValue>& params) {
    sqlite3_stmt* st = Prepared(sql);
    Bind(st, params);
    std::vector<StoreRow> rows;
    int cols = sqlite3_column_count(st);
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            // Reset before throwing, or the cached statement would stay active and keep its locks.
            // The reset repeats the step's error, so the message Check reads is still the right
            // one.
            sqlite3_reset(st);
            Check(rc, "step");
        }
        StoreRow row;
        row.reserve(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st, c))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, c)); break;
                case SQLITE_NULL: row.emplace_back(nullptr); break;
                default: {
                    // Text and blobs both end up here. The text is fetched before its byte count
                    // because the fetch may convert the value; the explicit length keeps embedded
                    // zero bytes.
                    auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row.emplace_back(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
                }
            }
        }
        rows.push_back(std::move(row));
    }
    sqlite3_reset(st);
    return rows;
}

std::int64_t SqliteStore::Execute(const char* sql, const std::vector<StoreValue>& params) {
    sqlite3_stmt* st = Prepared(sql);
    Bind(st, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_reset(st);
    Check(rc, "step");
    // This counts the connection's latest INSERT, UPDATE or DELETE, so the result has meaning only
    // after one of those.
    return sqlite3_changes64(db_);
}

void SqliteStore::Begin() {
    if (inTransaction_) throw StoreError("transaction already open");
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // halfway through the work. The flag is set afterwards, so a failed BEGIN leaves no
    // transaction marked open.
    Execute("BEGIN IMMEDIATE");
    inTransaction_ = true;
}

void SqliteStore::Commit() {
    Execute("COMMIT");
    // Reached only when COMMIT succeeded. After a failed one the flag stays set, and the
    // Transaction guard still rolls back.
    inTransaction_ = false;
}

void SqliteStore::Rollback() {
    // Cleared first, so that Begin works again even when ROLLBACK throws, for instance because
    // SQLite had already undone the transaction itself.
    inTransaction_ = false;
    Execute("ROLLBACK");
}

}  // namespace backend
