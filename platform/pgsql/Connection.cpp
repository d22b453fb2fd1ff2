/*
 * Runs SQL over one libpq session, turning Value parameters into text and text results back into
 * Value rows. Query, Execute and the transaction methods all go through Run, which checks the
 * session, numbers the placeholders through the cache, sends the statement and maps failures to
 * Error. The state shared between calls is the session, the cache of numbered statements and
 * inTransaction_, which decides whether a lost session may be reopened or must fail the caller.
 * Begin has to come before Commit, while Rollback without a transaction does nothing.
 */
#include "platform/pgsql/Connection.h"

#include <libpq-fe.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

namespace pgsql {
namespace {

// Type oids of the built-in types this store reads (pg_type.h).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

// libpq ends its messages with a newline, which would otherwise land inside the exception text. A
// null message gives an empty string.
std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

std::string DoubleText(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return std::string(buffer, end);
}

// Works on text-format results, which Run asks for. A type not listed in kBool to kNumeric is
// returned as its text.
Value Column(const PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col)) return nullptr;
    const char* text = PQgetvalue(r, row, col);
    const std::size_t size = static_cast<std::size_t>(PQgetlength(r, row, col));
    const Oid type = PQftype(r, col);
    if (type == kBool) return std::int64_t(text[0] == 't' ? 1 : 0);
    if (type == kInt2 || type == kInt4 || type == kInt8 || type == kOid || type == kNumeric) {
        // SUM over integers is numeric: read it as an integer while it is one.
        std::int64_t i = 0;
        auto [end, ec] = std::from_chars(text, text + size, i);
        // The whole text must be consumed: "12" gives the integer 12, while "12.5" stops at the
        // point and, being numeric, goes on to be read as a double. A numeric sum too large for 64
        // bits takes the same way.
        if (ec == std::errc() && end == text + size) return i;
        if (type != kNumeric) return std::string(text, size);
    }
    if (type == kFloat4 || type == kFloat8 || type == kNumeric) {
        double d = 0;
        auto [end, ec] = std::from_chars(text, text + size, d);
        if (ec == std::errc() && end == text + size) return d;
        if (std::strcmp(text, "NaN") == 0) return std::nan("");
        if (std::strcmp(text, "Infinity") == 0) return HUGE_VAL;
        if (std::strcmp(text, "-Infinity") == 0) return -HUGE_VAL;
    }
    return std::string(text, size);
}

}  // namespace

struct Connection::Outcome {
    std::vector<Row> rows;
    std::int64_t changed = 0;
};

Connection::Connection(const std::string& conninfo) {
    // The caller's string comes last, so whatever it sets wins over these defaults.
    const char* keys[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {"10", "cardtable", conninfo.c_str(), nullptr};
    // The final 1 makes libpq expand the dbname entry as a full connection string or URI instead
    // of taking it as a plain database name.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_) throw Error("cannot connect to PostgreSQL: out of memory");
    if (PQstatus(conn_) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it. The
        // destructor does not run when a constructor throws, so the connection has to be released
        // here.
        Error error("cannot connect to PostgreSQL: " + Trimmed(PQerrorMessage(conn_)));
        PQfinish(conn_);
        conn_ = nullptr;
        throw error;
    }
    // Notices ("already exists, skipping") are not errors and must not reach stderr.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

Connection::~Connection() {
    if (conn_) PQfinish(conn_);
}

// Copies the text through a small state machine that replaces '?' only in plain code: "a = ? AND b
// = '?'" becomes "a = $1 AND b = '?'" with a count of 1. Each placeholder takes a new number, so a
// value used twice has to be passed twice.
std::string Connection::Numbered(std::string_view sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    enum class In { Code, Literal, Identifier, LineComment, BlockComment } in = In::Code;
    int depth = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        switch (in) {
            case In::Code:
                if (c == '?') {
                    out += '$' + std::to_string(++n);
                    continue;
                }
                if (c == '\'') in = In::Literal;
                else if (c == '"') in = In::Identifier;
                else if (c == '-' && next == '-') in = In::LineComment;
                else if (c == '/' && next == '*') {
                    in = In::BlockComment;
                    depth = 1;
                    out += c;
                    out += next;
                    ++i;
                    continue;
                }
                break;
            case In::Literal:  // a doubled quote closes and reopens, which comes to the same
                if (c == '\'') in = In::Code;
                break;
            case In::Identifier:
                if (c == '"') in = In::Code;
                break;
            case In::LineComment:
                if (c == '\n') in = In::Code;
                break;
            case In::BlockComment:
                if ((c == '/' && next == '*') || (c == '*' && next == '/')) {
                    depth += c == '/' ? 1 : -1;
                    out += c;
                    out += next;
                    ++i;
                    if (depth == 0) in = In::Code;
                    continue;
                }
                break;
        }
        out += c;
    }
    if (count) *count = n;
    return out;
}

// The returned reference stays valid when later statements are added, because unordered_map does
// not move its elements on a rehash and nothing here erases them.
const std::string& Connection::NumberedCached(const char* sql, int* count) {
    auto it = numbered_.find(sql);
    if (it == numbered_.end()) {
        Numbering numbering;
        numbering.text = Numbered(sql, &numbering.count);
        it = numbered_.emplace(sql, std::move(numbering)).first;
    }
    *count = it->second.count;
    return it->second.text;
}

Connection::Outcome Connection::Run(const char* sql, const std::vector<Value>& params) {
    // A session lost between transactions (a server restart) is opened again; one lost inside a
    // transaction fails that transaction, and the next Begin opens it again.
    if (PQstatus(conn_) != CONNECTION_OK) {
        if (inTransaction_) {
            inTransaction_ = false;
            throw Error("the connection to PostgreSQL was lost during the transaction", "08006");
        }
        // PQreset opens a new session with the same parameters. Session state such as SET values
        // or temporary tables does not carry over.
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw Error("cannot reconnect to PostgreSQL: " + Trimmed(PQerrorMessage(conn_)), "08006");
    }
    int expected = 0;
    const std::string& text = NumberedCached(sql, &expected);
    if (expected != static_cast<int>(params.size()))
        throw Error("statement takes " + std::to_string(expected) + " parameters, " + std::to_string(params.size()) +
                    " given");

    // Owns the text that the pointers in values refer to. It has its full size from the start,
    // since growth could move short strings and leave those pointers dangling. An entry whose
    // pointer stays null is sent as SQL NULL.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const Value& v = params[i];
        if (auto p = std::get_if<std::int64_t>(&v)) texts[i] = std::to_string(*p);
        else if (auto d = std::get_if<double>(&v)) texts[i] = DoubleText(*d);
        else if (auto s = std::get_if<std::string>(&v)) {
            // libpq sends text parameters up to their first NUL: refuse rather than store a cut value.
            if (s->find('\0') != std::string::npos)
                throw Error("parameter " + std::to_string(i + 1) + " holds a NUL byte, which PostgreSQL text cannot",
                            "22021");
            texts[i] = *s;
        } else continue;
        values[i] = texts[i].c_str();
    }

    // The null type array leaves parameter types to the server to infer, and the last 0 asks for
    // results as text, which Column parses.
    ResultPtr result(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr, values.data(), nullptr,
                                  nullptr, 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        std::string message = result ? Trimmed(PQresultErrorMessage(result.get())) : Trimmed(PQerrorMessage(conn_));
        // A lost session takes its transaction with it. If the session is still up, the flag stays
        // set after a failed statement, and the caller must end the transaction before the next
        // Begin.
        if (PQstatus(conn_) != CONNECTION_OK) inTransaction_ = false;
        throw Error(message.empty() ? "the statement failed" : message, state ? state : "");
    }
    Outcome outcome;
    const int rows = PQntuples(result.get()), cols = PQnfields(result.get());
    outcome.rows.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        Row row;
        row.reserve(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c) row.push_back(Column(result.get(), r, c));
        outcome.rows.push_back(std::move(row));
    }
    const char* changed = PQcmdTuples(result.get());
    // PQcmdTuples gives an empty string for commands without a row count, such as BEGIN, and
    // changed then stays 0.
    if (changed && *changed) std::from_chars(changed, changed + std::strlen(changed), outcome.changed);
    // COMMIT of a transaction that already failed answers ROLLBACK, not an error.
    if (std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0 && std::strncmp(text.c_str(), "COMMIT", 6) == 0)
        throw Error("the transaction had failed and was rolled back", "25P02");
    return outcome;
}

std::vector<Row> Connection::Query(const char* sql, const std::vector<Value>& params) {
    return Run(sql, params).rows;
}

std::int64_t Connection::Execute(const char* sql, const std::vector<Value>& params) {
    return Run(sql, params).changed;
}

void Connection::Begin() {
    if (inTransaction_) throw Error("transaction already open");
    Run("BEGIN ISOLATION LEVEL SERIALIZABLE", {});
    // Set only after BEGIN has succeeded. While the flag is still false, Run may reopen a session
    // that was lost since the last transaction.
    inTransaction_ = true;
}

void Connection::Commit() {
    if (!inTransaction_) throw Error("no transaction to commit");
    // Over either way: committed, or rolled back by the server.
    inTransaction_ = false;
    // With the flag already cleared, Run would reopen a lost session and send COMMIT there.
    // PostgreSQL answers that with a mere warning, so the lost work would look committed.
    if (PQstatus(conn_) != CONNECTION_OK)
        throw Error("the connection to PostgreSQL was lost during the transaction", "08006");
    Run("COMMIT", {});
}

void Connection::Rollback() {
    if (!inTransaction_) return;
    // Cleared before the statement runs, so a failing ROLLBACK does not keep a later Begin from
    // starting.
    inTransaction_ = false;
    if (PQstatus(conn_) != CONNECTION_OK) return;  // the server dropped the transaction with the session
    Run("ROLLBACK", {});
}

// The number changes when Run has reopened the session.
int Connection::ServerProcess() const { return PQbackendPID(conn_); }

}  // namespace pgsql
