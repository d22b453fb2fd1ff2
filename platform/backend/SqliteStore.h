#pragma once
// The store on SQLite: a file (WAL journal) or ":memory:". Statements are prepared once per SQL
// text and kept; parameters are always bound, never spliced into the text.
#include <unordered_map>
#include <string>

#include "platform/backend/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace backend {

class SqliteStore final : public Store {
public:
    // Opens (creating) the database; throws StoreError when it cannot.
    explicit SqliteStore(const std::string& path);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::vector<StoreRow> Query(const char* sql, const std::vector<StoreValue>& params = {}) override;
    std::int64_t Execute(const char* sql, const std::vector<StoreValue>& params = {}) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return inTransaction_; }

    // Test hook: the next statement whose SQL contains this text fails as if the disk did.
    void FailNextStatementContaining(std::string text) { failOn_ = std::move(text); }

private:
    sqlite3_stmt* Prepared(const char* sql);
    void Bind(sqlite3_stmt* st, const std::vector<StoreValue>& params);
    void Check(int rc, const char* what);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;  // by SQL text
    bool inTransaction_ = false;
    std::string failOn_;
};

}  // namespace backend
