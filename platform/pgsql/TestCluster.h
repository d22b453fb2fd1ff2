#pragma once
// A throwaway PostgreSQL cluster for tests: initdb into a fresh temporary folder, a server that
// listens only on a Unix socket in that folder, stopped and removed when the object goes.
//
// The server is a child of the thread that built the object and is told to shut down should that
// thread die without cleaning up (a crash, an abort), so a failed run leaves no server behind; a
// folder a dead run left is removed by the next cluster that starts.
//
// PostgreSQL refuses to run as root: when the process is root, initdb and the server run as
// `runAs` (the Debian package's "postgres" user) and the folder belongs to that user.
//
// Starting one takes a fraction of a second: the first cluster of a machine keeps its fresh
// database folder as a template that later clusters copy.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pgsql {

struct TestClusterOptions {
    std::string runAs = "postgres";   // the system user used only when this process is root
    std::string superuser = "postgres";
    std::string binDir;               // empty: the newest /usr/lib/postgresql/*/bin, then PATH
    int startTimeoutSeconds = 60;
    // Copy a database folder made once by initdb and kept under the temporary directory
    // (about ten times quicker than initdb); off: initdb every time.
    bool reuseTemplate = true;
};

class TestCluster {
public:
    explicit TestCluster(TestClusterOptions options = {});
    ~TestCluster();
    TestCluster(const TestCluster&) = delete;
    TestCluster& operator=(const TestCluster&) = delete;

    // The libpq connection string of one database of this cluster ("postgres" always exists).
    std::string ConnectionString(std::string_view database = "postgres") const;
    // Creates an empty database and returns its connection string. Names are [a-z0-9_], 1..63.
    std::string CreateDatabase(std::string_view name);

    // Fast shutdown and removal of the folder; the destructor does it when not done before.
    void Stop();
    bool Running() const { return serverPid_ > 0; }
    pid_t ServerPid() const { return serverPid_; }
    const std::filesystem::path& Folder() const { return folder_; }

    // One cluster for the whole test process, started on first use and stopped at exit.
    static TestCluster& Shared();

    // The folder prefix every cluster of this kind uses under the temporary directory.
    static constexpr std::string_view kFolderPrefix = "cardtable-pg-";
    // Removes the folders under `root` whose creating process and server are both gone.
    static void SweepStale(const std::filesystem::path& root);

private:
    void InitDatabaseFolder();
    void RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& log, const char* what);
    bool CopyTemplate();
    void StartServer();
    std::string LogTail() const;

    TestClusterOptions options_;
    std::filesystem::path binDir_;
    std::filesystem::path folder_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool switchUser_ = false;
    pid_t serverPid_ = -1;
};

}  // namespace pgsql
