/*
 * Runs Connection against a live PostgreSQL server and checks placeholder numbering, value round
 * trips, changed-row counts, errors, transactions, conflicts and lost sessions. The fixture tests
 * share one database in the process-wide cluster, and before each of them SetUp opens a new
 * connection and recreates table t. A test that needs a second session opens another Connection to
 * that same database. The numbering and failed-connection tests stand outside the fixture and
 * start no cluster.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/pgsql/Connection.h"
#include "platform/pgsql/TestCluster.h"

using pgsql::Connection;
using pgsql::Error;
using pgsql::Row;
using pgsql::Value;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    // The static local makes CreateDatabase run once per process. A second call with the same name
    // would throw, so later tests reuse the stored connection string.
    static std::string Database() {
        static const std::string conninfo = pgsql::TestCluster::Shared().CreateDatabase("connection_test");
        return conninfo;
    }
    void SetUp() override {
        conn = std::make_unique<Connection>(Database());
        // The database outlives each test, so the table the previous one left has to go first.
        conn->Execute("DROP TABLE IF EXISTS t");
        conn->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, i BIGINT, d DOUBLE PRECISION, s TEXT)");
    }
    std::unique_ptr<Connection> conn;
};

TEST(ConnectionNumbering, PlaceholdersOutsideQuotesAndCommentsAreNumbered) {
    struct Case {
        const char* sql;
        const char* numbered;
        int count;
    } cases[] = {
        {"SELECT ?", "SELECT $1", 1},
        {"INSERT INTO t VALUES (?, ?, ?)", "INSERT INTO t VALUES ($1, $2, $3)", 3},
        {"SELECT '?', ? WHERE x = 'it''s ?'", "SELECT '?', $1 WHERE x = 'it''s ?'", 1},
        {"SELECT \"a?b\" FROM t WHERE c = ?", "SELECT \"a?b\" FROM t WHERE c = $1", 1},
        {"SELECT ? -- what?\n, ?", "SELECT $1 -- what?\n, $2", 2},
        {"SELECT /* ? /* ? */ ? */ ?", "SELECT /* ? /* ? */ ? */ $1", 1},
        {"SELECT 1", "SELECT 1", 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 makes a call that never writes the count fail even where 0 is expected.
        int count = -1;
        EXPECT_EQ(Connection::Numbered(c.sql, &count), c.numbered) << c.sql;
        EXPECT_EQ(count, c.count) << c.sql;
    }
}

TEST_F(ConnectionTest, ValuesComeBackAsTheKindsTheyWentIn) {
    // The rows hold the edges: both 64-bit limits, doubles that lose bits if printed with too few
    // digits, an empty string that must not turn into NULL, NULL in each nullable column, and text
    // that would break out of its quotes if pasted into the SQL.
    const Value rows[][4] = {
        {std::int64_t(1), std::numeric_limits<std::int64_t>::max(), 0.1, std::string("شلم و حکم")},
        {std::int64_t(2), std::numeric_limits<std::int64_t>::min(), -1e300, std::string("")},
        {std::int64_t(3), nullptr, nullptr, nullptr},
        {std::int64_t(4), std::int64_t(0), 1.0 / 3, std::string("x'); DROP TABLE t; -- ? $1")},
    };
    for (const auto& r : rows) {
        ASSERT_EQ(conn->Execute("INSERT INTO t (id, i, d, s) VALUES (?, ?, ?, ?)", {r[0], r[1], r[2], r[3]}), 1);
    }
    const auto back = conn->Query("SELECT id, i, d, s FROM t ORDER BY id");
    ASSERT_EQ(back.size(), std::size(rows));
    // Variants are equal only when they hold the same kind, so an integer 0 that came back as 0.0
    // would fail here.
    for (std::size_t i = 0; i < back.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(back[i][c], rows[i][c]) << "row " << i << " column " << c;

    // PostgreSQL gives AVG over integers as numeric, which must read as a double, and id > 0 as a
    // boolean, which must read as the integer 1.
    const Row aggregates = conn->Query("SELECT COUNT(*), SUM(id), AVG(id), MAX(d), id > ? FROM t WHERE id = ? GROUP BY id",
                                       {std::int64_t(0), std::int64_t(4)})
                               .at(0);
    EXPECT_EQ(aggregates[0], Value(std::int64_t(1)));
    EXPECT_EQ(aggregates[1], Value(std::int64_t(4))) << "SUM over integers reads as an integer";
    EXPECT_EQ(aggregates[2], Value(4.0));
    EXPECT_EQ(aggregates[3], Value(1.0 / 3));
    EXPECT_EQ(aggregates[4], Value(std::int64_t(1)));
}

TEST_F(ConnectionTest, ChangedRowsAreCounted) {
    conn->Execute("INSERT INTO t (id, i) VALUES (1, 5), (2, 5), (3, 7)");
    EXPECT_EQ(conn->Execute("UPDATE t SET i = i + 1 WHERE i = ?", {std::int64_t(5)}), 2);
    // Id 1 is taken, so the insert is skipped and counts 0; the DELETE below therefore still finds
    // three rows.
    EXPECT_EQ(conn->Execute("INSERT INTO t (id) VALUES (?) ON CONFLICT (id) DO NOTHING", {std::int64_t(1)}), 0);
    EXPECT_EQ(conn->Execute("DELETE FROM t"), 3);
}

TEST_F(ConnectionTest, BadStatementsAndValuesFailClearlyAndStoreNothing) {
    EXPECT_THROW(conn->Execute("INSERT INTO t (id) VALUES (?)", {}), Error);
    // The explicit length 3 keeps the zero byte inside the string. PostgreSQL text cannot hold
    // one, so the value must be refused, not cut to "a".
    EXPECT_THROW(conn->Execute("INSERT INTO t (id, s) VALUES (?, ?)", {std::int64_t(1), std::string("a\0b", 3)}), Error);
    try {
        conn->Execute("INSERT INTO nowhere VALUES (1)");
        FAIL();
    } catch (const Error& e) {
        // 42P01 is PostgreSQL's code for an undefined table, an error that running the transaction
        // again would not cure.
        EXPECT_EQ(e.sqlState(), "42P01");
        EXPECT_FALSE(e.IsConflict());
    }
    EXPECT_TRUE(conn->Query("SELECT * FROM t").empty());
}

TEST_F(ConnectionTest, TransactionsCommitOrLeaveNoTrace) {
    conn->Begin();
    // The refused second Begin leaves the first transaction open, so the insert below still
    // belongs to it and is rolled back.
    EXPECT_THROW(conn->Begin(), Error);
    conn->Execute("INSERT INTO t (id) VALUES (1)");
    conn->Rollback();
    EXPECT_TRUE(conn->Query("SELECT * FROM t").empty());

    conn->Begin();
    conn->Execute("INSERT INTO t (id) VALUES (2)");
    conn->Commit();
    EXPECT_EQ(conn->Query("SELECT id FROM t").size(), 1u);

    // A failed statement spoils the transaction: its commit must not pass for a success.
    conn->Begin();
    conn->Execute("INSERT INTO t (id) VALUES (3)");
    EXPECT_THROW(conn->Execute("INSERT INTO t (id) VALUES (2)"), Error);
    // PostgreSQL answers COMMIT in a failed transaction with a plain ROLLBACK and no error, so
    // Commit has to notice that itself. Row 3 is lost and only row 2 remains.
    EXPECT_THROW(conn->Commit(), Error);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(conn->Query("SELECT id FROM t").size(), 1u);
    conn->Rollback();  // harmless after the transaction ended
}

// Two sessions read the same balance and both try to spend it: the later one is told to run
// again, never allowed to overdraw.
TEST_F(ConnectionTest, ConcurrentReadThenWriteTransactionsConflict) {
    conn->Execute("INSERT INTO t (id, i) VALUES (1, 100)");
    Connection other(Database());
    auto balance = [](Connection& c) {
        return std::get<std::int64_t>(c.Query("SELECT i FROM t WHERE id = 1").at(0).at(0));
    };
    conn->Begin();
    other.Begin();
    // Both sessions must read before either writes; otherwise the second would simply see 20 and
    // there would be no conflict.
    const auto mine = balance(*conn), theirs = balance(other);
    ASSERT_EQ(mine, 100);
    ASSERT_EQ(theirs, 100);
    conn->Execute("UPDATE t SET i = ? WHERE id = 1", {mine - 80});
    conn->Commit();
    // The conflict may surface at the update or at the commit, so both stand inside the try.
    try {
        other.Execute("UPDATE t SET i = ? WHERE id = 1", {theirs - 80});
        other.Commit();
        FAIL() << "both spent the same coins";
    } catch (const Error& e) {
        EXPECT_TRUE(e.IsConflict()) << e.what();
        // A failed transaction refuses further queries, so it must end before the balance is read:
        // 100 - 80 = 20, spent once.
        other.Rollback();
    }
    EXPECT_EQ(balance(other), 20);
}

TEST_F(ConnectionTest, ALostSessionFailsItsTransactionAndTheNextOneReconnects) {
    Connection admin(Database());
    conn->Begin();
    conn->Execute("INSERT INTO t (id) VALUES (1)");
    admin.Query("SELECT pg_terminate_backend(?)", {std::int64_t(conn->ServerProcess())});
    // Reconnecting silently here would store row 2 outside the transaction whose first insert died
    // with the session. The error must last until Rollback; only the next Begin may open a new
    // session.
    EXPECT_THROW(conn->Execute("INSERT INTO t (id) VALUES (2)"), Error);
    EXPECT_THROW(conn->Commit(), Error);
    conn->Rollback();
    conn->Begin();
    conn->Execute("INSERT INTO t (id) VALUES (3)");
    conn->Commit();
    EXPECT_EQ(admin.Query("SELECT id FROM t"), (std::vector<Row>{{std::int64_t(3)}}));
}

TEST(ConnectionOpen, AFailedConnectionSaysWhyWithoutThePassword) {
    try {
        // The host is a socket folder that does not exist, so the attempt fails locally without
        // any network.
        Connection c("postgresql://someone:hunter2secret@/nodb?host=/nonexistent/folder&connect_timeout=2");
        FAIL();
    } catch (const Error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("cannot connect"), std::string::npos) << what;
        EXPECT_EQ(what.find("hunter2secret"), std::string::npos) << what;
    }
}

}  // namespace
