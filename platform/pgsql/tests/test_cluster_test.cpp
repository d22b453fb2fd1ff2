/*
 * Checks the life of a TestCluster from outside, through libpq sessions, process ids and the
 * folders on disk. The tests cover serving and stopping, clusters side by side, refused database
 * names, a creator that dies, sweeps that run at once and starts that fail. Folder names carry the
 * creating process's id, which lets a test build stale folders of a dead process or count its own.
 * Tests that need a dead creator fork a child and reap it before they look at what it left.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <optional>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/pgsql/TestCluster.h"

namespace fs = std::filesystem;
using pgsql::TestCluster;

namespace {

using Conn = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Res = std::unique_ptr<PGresult, decltype(&PQclear)>;

// PQconnectdb returns an object even when connecting fails, so callers must check PQstatus, and
// PQfinish is due either way.
Conn Connect(const std::string& conninfo) { return Conn(PQconnectdb(conninfo.c_str()), &PQfinish); }

// Parameters travel as text with their types left to the server, which is why the SQL casts them,
// as in $1::int. The final 0 asks for text results, so PQgetvalue yields readable strings.
Res Exec(PGconn* conn, const char* sql, std::initializer_list<const char*> params = {}) {
    std::vector<const char*> values(params);
    return Res(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
               &PQclear);
}

// Polls up to 3000 times, 10 ms apart, so it gives up after roughly 30 seconds. A zombie counts as
// gone: it has exited, but kill(pid, 0) still succeeds until its parent reaps it.
bool ServerGone(pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
        if (kill(pid, 0) != 0) return true;
        std::string state;
        if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
            char buffer[512] = {};
            std::fgets(buffer, sizeof buffer, f);
            std::fclose(f);
            state = buffer;
            // The command name in parentheses may itself contain spaces or ')', so the last ')' is
            // the one to trust. In "12 (postgres) Z" it sits at index 12 and the state letter at
            // 14.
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
    // PostgreSQL names its socket file after the port, here 5432. Clusters can share that number
    // because each socket lies in its own folder.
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
        // Stop is called while conn is still open, so a shutdown that waited for clients to leave
        // would hang here.
        cluster.Stop();
        EXPECT_FALSE(cluster.Running());
        EXPECT_TRUE(ServerGone(server));
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_NE(PQstatus(Connect(conninfo).get()), CONNECTION_OK);
    }
    cluster.Stop();  // a second stop is harmless
}

TEST(TestClusterTest, ClustersSideBySideAreApart) {
    // One cluster may copy the template while the other must run initdb, so both ways of making a
    // database folder are used.
    TestCluster a, b({.reuseTemplate = false});
    ASSERT_NE(a.Folder(), b.Folder());
    Conn ca = Connect(a.ConnectionString()), cb = Connect(b.ConnectionString());
    ASSERT_EQ(PQstatus(ca.get()), CONNECTION_OK);
    ASSERT_EQ(PQstatus(cb.get()), CONNECTION_OK);
    ASSERT_EQ(PQresultStatus(Exec(ca.get(), "CREATE TABLE only_in_a (x int)").get()), PGRES_COMMAND_OK);
    // The error must come from the server: the table made in a is unknown to b, so the two share
    // no data.
    EXPECT_EQ(PQresultStatus(Exec(cb.get(), "SELECT * FROM only_in_a").get()), PGRES_FATAL_ERROR);
}

TEST(TestClusterTest, DatabaseNamesOutsideTheSafeSetAreRefused) {
    TestCluster cluster;
    // The last name has 64 characters, one over the limit; PostgreSQL itself would shorten such a
    // name to 63 instead of refusing it.
    for (const char* name : {"", "Upper", "a;DROP DATABASE postgres", "with space", "x\"y",
                             "a123456789012345678901234567890123456789012345678901234567890123"}) {
        EXPECT_THROW(cluster.CreateDatabase(name), std::runtime_error) << name;
    }
    cluster.CreateDatabase("twice");
    EXPECT_THROW(cluster.CreateDatabase("twice"), std::runtime_error);
}

// A folder of its own under the temporary directory, for a test that must not meet the clusters
// and sweeps of test processes running beside it.
class PrivateTempRoot {
public:
    PrivateTempRoot() {
        char pattern[] = "/tmp/cardtable-root-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so the array must be writable, and
        // path_ is taken only afterwards.
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        fs::permissions(path_, fs::perms::all | fs::perms::sticky_bit);  // as /tmp: the server user must enter
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below.
        if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
        setenv("TMPDIR", path_.c_str(), 1);
    }
    // Puts TMPDIR back as it was, which means unsetting it if it was not set before. The removal
    // takes an error_code so that the destructor does not throw.
    ~PrivateTempRoot() {
        if (oldTmpdir_) setenv("TMPDIR", oldTmpdir_->c_str(), 1);
        else unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    std::optional<std::string> oldTmpdir_;
};

// A test process that crashes runs no destructor: its server must still go, and the next
// cluster clears the folder it left.
TEST(TestClusterTest, AProcessThatDiesLeavesNoServerAndItsFolderIsSwept) {
    // Declared before the cluster named next, so it is destroyed after it: that server has stopped
    // before its parent folder is removed.
    PrivateTempRoot root;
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
        // _exit skips destructors and exit handlers, so nothing in the child stops the server or
        // removes its folder.
        _exit(0);
    }
    // The parent must close its own copy of the write end, or the read loop below would never see
    // the end of the pipe.
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    // Until it is reaped the child stays a zombie that still holds its process id, and its folder
    // counts as stale only once that process is gone.
    waitpid(child, &status, 0);
    const auto space = report.find(' ');
    ASSERT_NE(space, std::string::npos) << "the child could not start a cluster";
    const pid_t server = std::stoi(report.substr(0, space));
    const fs::path folder = report.substr(space + 1);

    EXPECT_EQ(folder.parent_path(), root.Path());
    EXPECT_TRUE(ServerGone(server));
    // The server's death alone does not remove the folder; starting the next cluster does.
    EXPECT_TRUE(fs::exists(folder));
    TestCluster next;
    EXPECT_FALSE(fs::exists(folder));
}

// Every test process sweeps at start, so under a parallel run several sweep the same stale folder
// at once: whichever sweep returns, the folders it found stale are gone.
TEST(TestClusterTest, SweepsRunningAtOnceEachLeaveNoStaleFolder) {
    // A child that has exited and been reaped supplies the id of a process that no longer exists,
    // which makes the folders named after it stale.
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string stalePrefix = std::string(TestCluster::kFolderPrefix) + std::to_string(dead) + "-";
    char rootPattern[] = "/tmp/cardtable-sweep-test-XXXXXX";
    ASSERT_NE(mkdtemp(rootPattern), nullptr);
    const fs::path root = rootPattern;
    const auto staleLeft = [&] {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(root))
            if (entry.path().filename().string().starts_with(stalePrefix)) ++n;
        return n;
    };
    for (int round = 0; round < 5; ++round) {
        for (int f = 0; f < 4; ++f) {
            const fs::path stale = root / (stalePrefix + "r" + std::to_string(round) + "f" + std::to_string(f));
            // Each folder gets 60 directories of 8 files, 480 files in all, so that removing it
            // takes long enough for the sweeps to overlap.
            for (int d = 0; d < 60; ++d) {
                const fs::path dir = stale / "data" / std::to_string(d % 6) / std::to_string(d);
                fs::create_directories(dir);
                for (int k = 0; k < 8; ++k) std::ofstream(dir / std::to_string(k)) << k;
            }
        }
        // The latch holds all eight threads until the last has arrived, so that they sweep
        // together and not one after another.
        std::latch start(8);
        std::atomic<int> returnedEarly = 0;
        std::vector<std::thread> sweepers;
        for (int t = 0; t < 8; ++t) sweepers.emplace_back([&] {
            start.arrive_and_wait();
            TestCluster::SweepStale(root);
            // Counted right after this thread's own sweep, not after the join: a sweep that
            // returns while another is still deleting must show up here.
            if (staleLeft() > 0) ++returnedEarly;
        });
        for (auto& sweeper : sweepers) sweeper.join();
        EXPECT_EQ(returnedEarly, 0) << "round " << round;
        // The message is evaluated only on failure, when the folder has an entry for the iterator
        // to point at.
        EXPECT_TRUE(fs::is_empty(root)) << "round " << round << ": " << fs::directory_iterator(root)->path();
    }
    fs::remove_all(root);
}

size_t OwnFolders() {
    const std::string prefix = std::string(TestCluster::kFolderPrefix) + std::to_string(getpid()) + "-";
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/tmp"))
        if (entry.path().filename().string().starts_with(prefix)) ++n;
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    // Without the comparison with /tmp, the usual temporary directory would be counted twice.
    if (!ec && tmp != "/tmp" && fs::exists(tmp))
        for (const auto& entry : fs::directory_iterator(tmp))
            if (entry.path().filename().string().starts_with(prefix)) ++n;
    return n;
}

TEST(TestClusterTest, AFailedStartSaysWhyAndLeavesNothingBehind) {
    // The check compares with this count, not with zero, since this process may have other
    // clusters running, such as the shared one.
    const size_t before = OwnFolders();
    try {
        TestCluster broken({.binDir = "/nonexistent/postgresql/bin"});
        FAIL() << "a cluster started without binaries";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("initdb"), std::string::npos) << e.what();
    }
    // runAs is used only when the process is root, so for another user the missing name would
    // cause no failure.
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
