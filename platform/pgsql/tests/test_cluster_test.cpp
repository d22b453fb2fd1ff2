#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/pgsql/TestCluster.h"

namespace fs = std::filesystem;
using pgsql::TestCluster;

namespace {

using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Res = std::unique_ptr<PGresult, decltype(&PQclear)>;

Conn Connect(const std::string& conninfo) { return Conn(PQconnectdb(conninfo.c_str()), &PQfinish); }

Res Exec(PGconn* conn, const char* sql, std::initializer_list<const char*> params = {}) {
    std::vector<const char*> values(params);
    return Res(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
               &PQclear);
}

bool ServerGone(pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
        if (kill(pid, 0) != 0) return true;
        std::string state;
        if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
            char buffer[512] = {};
            std::fgets(buffer, sizeof buffer, f);
            std::fclose(f);
            state = buffer;
            auto close = state.rfind(')');
            if (close != std::string::npos && close + 2 < state.size() && state[close + 2] == 'Z') return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(TestClusterTest, ServesADatabaseOnItsSocketAndRemovesItselfWhenStopped) {
    TestCluster cluster;
    ASSERT_TRUE(cluster.Running());
    const fs::path folder = cluster.Folder();
    EXPECT_TRUE(fs::exists(folder / ".s.PGSQL.5432"));

    const std::string conninfo = cluster.CreateDatabase("contract_db");
    {
        Conn conn = Connect(conninfo);
        ASSERT_EQ(PQstatus(conn.get()), CONNECTION_OK) << PQerrorMessage(conn.get());
        EXPECT_STREQ(PQdb(conn.get()), "contract_db");
        Res sum = Exec(conn.get(), "SELECT $1::int + $2::int", {"40", "2"});
        ASSERT_EQ(PQresultStatus(sum.get()), PGRES_TUPLES_OK) << PQresultErrorMessage(sum.get());
        EXPECT_STREQ(PQgetvalue(sum.get(), 0, 0), "42");
        Res listen = Exec(conn.get(), "SHOW listen_addresses");
        EXPECT_STREQ(PQgetvalue(listen.get(), 0, 0), "") << "the cluster must not listen on TCP";
        // A session left open does not hold up the shutdown.
        const pid_t server = cluster.ServerPid();
        cluster.Stop();
        EXPECT_FALSE(cluster.Running());
        EXPECT_TRUE(ServerGone(server));
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_NE(PQstatus(Connect(conninfo).get()), CONNECTION_OK);
    }
    cluster.Stop();  // a second stop is harmless
}

TEST(TestClusterTest, ClustersSideBySideAreApart) {
    TestCluster a, b({.reuseTemplate = false});
    ASSERT_NE(a.Folder(), b.Folder());
    Conn ca = Connect(a.ConnectionString()), cb = Connect(b.ConnectionString());
    ASSERT_EQ(PQstatus(ca.get()), CONNECTION_OK);
    ASSERT_EQ(PQstatus(cb.get()), CONNECTION_OK);
    ASSERT_EQ(PQresultStatus(Exec(ca.get(), "CREATE TABLE only_in_a (x int)").get()), PGRES_COMMAND_OK);
    EXPECT_EQ(PQresultStatus(Exec(cb.get(), "SELECT * FROM only_in_a").get()), PGRES_FATAL_ERROR);
}

TEST(TestClusterTest, DatabaseNamesOutsideTheSafeSetAreRefused) {
    TestCluster cluster;
    for (const char* name : {"", "Upper", "a;DROP DATABASE postgres", "with space", "x\"y",
                             "a123456789012345678901234567890123456789012345678901234567890123"}) {
        EXPECT_THROW(cluster.CreateDatabase(name), std::runtime_error) << name;
    }
    cluster.CreateDatabase("twice");
    EXPECT_THROW(cluster.CreateDatabase("twice"), std::runtime_error);
}

// A test process that crashes runs no destructor: its server must still go, and the next
// cluster clears the folder it left.
TEST(TestClusterTest, AProcessThatDiesLeavesNoServerAndItsFolderIsSwept) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        try {
            auto* leaked = new TestCluster();
            const std::string report = std::to_string(leaked->ServerPid()) + " " + leaked->Folder().string();
            (void)!write(pipeFds[1], report.data(), report.size());
        } catch (...) {
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const auto space = report.find(' ');
    ASSERT_NE(space, std::string::npos) << "the child could not start a cluster";
    const pid_t server = std::stoi(report.substr(0, space));
    const fs::path folder = report.substr(space + 1);

    EXPECT_TRUE(ServerGone(server));
    EXPECT_TRUE(fs::exists(folder));
    TestCluster next;
    EXPECT_FALSE(fs::exists(folder));
}

size_t OwnFolders() {
    const std::string prefix = std::string(TestCluster::kFolderPrefix) + std::to_string(getpid()) + "-";
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/tmp"))
        if (entry.path().filename().string().starts_with(prefix)) ++n;
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (!ec && tmp != "/tmp" && fs::exists(tmp))
        for (const auto& entry : fs::directory_iterator(tmp))
            if (entry.path().filename().string().starts_with(prefix)) ++n;
    return n;
}

TEST(TestClusterTest, AFailedStartSaysWhyAndLeavesNothingBehind) {
    const size_t before = OwnFolders();
    try {
        TestCluster broken({.binDir = "/nonexistent/postgresql/bin"});
        FAIL() << "a cluster started without binaries";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("initdb"), std::string::npos) << e.what();
    }
    if (geteuid() == 0) {
        try {
            TestCluster nobody({.runAs = "no_such_cardtable_user"});
            FAIL() << "a cluster started as a missing user";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("no_such_cardtable_user"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(OwnFolders(), before);
}

}  // namespace
