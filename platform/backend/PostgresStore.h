#pragma once
// The store on PostgreSQL, shared by several server processes: one libpq session, the service's
// '?' statements numbered for the server, parameters always bound. Transactions are serializable,
// so requests on different processes act as if run one after the other; one that collided with
// another fails with StoreConflict and is run again by the caller.
#include <memory>
#include <string>

#include "platform/backend/Store.h"

namespace pgsql {
class Connection;
}

namespace backend {

class PostgresStore final : public Store {
public:
    // Connects with a libpq connection string ("postgresql://..."); throws StoreError.
    explicit PostgresStore(const std::string& conninfo);
    ~PostgresStore() override;

    std::vector<StoreRow> Query(const char* sql, const std::vector<StoreValue>& params = {}) override;
    std::int64_t Execute(const char* sql, const std::vector<StoreValue>& params = {}) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    void Exclusive(const std::function<void()>& fn) override;

    // Test hook: the next statement whose SQL contains this text fails as if the server did.
    void FailNextStatementContaining(std::string text) { failOn_ = std::move(text); }

private:
    template <typename F>
    auto Guarded(const char* sql, F&& f);

    std::unique_ptr<pgsql::Connection> conn_;
    std::string failOn_;
};

}  // namespace backend
