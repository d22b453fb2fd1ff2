#pragma once
// One libpq session running statements written with '?' placeholders, numbered into $1, $2...
// before they are sent. Parameters always travel apart from the SQL text. Transactions are
// serializable, so concurrent writers from several processes behave as if they ran one after the
// other; a conflict surfaces as an Error whose IsConflict() is true, and the transaction is over.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pgsql/Error.h"
#include "platform/pgsql/Value.h"

struct pg_conn;

namespace pgsql {

class Connection {
public:
    // Connects with a libpq connection string or URI; throws Error when it cannot.
    explicit Connection(const std::string& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with its parameters bound in order; returns its rows.
    std::vector<Row> Query(const char* sql, const std::vector<Value>& params = {});
    // Runs one statement; returns the number of rows it changed.
    std::int64_t Execute(const char* sql, const std::vector<Value>& params = {});

    void Begin();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // The server process serving this session (pg_backend_pid).
    int ServerProcess() const;

    // The statement with its '?' placeholders numbered; a '?' inside quotes or a comment stays.
    static std::string Numbered(std::string_view sql, int* count = nullptr);

private:
    struct Outcome;
    Outcome Run(const char* sql, const std::vector<Value>& params);
    const std::string& NumberedCached(const char* sql, int* count);

    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;
    struct Numbering {
        std::string text;
        int count = 0;
    };
    std::unordered_map<std::string, Numbering> numbered_;  // by the '?' text
};

}  // namespace pgsql
