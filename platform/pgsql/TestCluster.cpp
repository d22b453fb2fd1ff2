/*
 * Runs a throwaway PostgreSQL server in a temporary folder of its own, reached through a Unix
 * socket there, and removes both when the object goes away. The constructor finds the binaries,
 * picks the user to run as, sweeps leftovers of dead runs, creates the folder, fills it by copying
 * a template or running initdb, and waits until the server answers. External programs start
 * through Spawn and are watched with WaitFor or waitpid. folder_ and serverPid_ record what exists
 * so far, so Stop can undo a half-finished start as well as a complete one.
 */
#include "platform/pgsql/TestCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace pgsql {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("test cluster: " + what); }

// Accepts digits only: "16" gives 16, while "9.6" and an empty name give nothing. The sweep uses
// it too, to read the process id in a folder name.
std::optional<int> VersionNumber(const std::string& name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(name);
}

// A chosen folder is returned unchecked. Otherwise the highest version wins, compared as numbers
// so that 16 beats 9, and PATH is tried last. The error code turns a missing /usr/lib/postgresql
// into an empty loop instead of an exception.
fs::path FindBinDir(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    std::error_code ec;
    fs::path best;
    int bestVersion = -1;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        auto version = VersionNumber(entry.path().filename().string());
        if (version && *version > bestVersion && fs::exists(entry.path() / "bin" / "initdb")) {
            bestVersion = *version;
            best = entry.path() / "bin";
        }
    }
    if (!best.empty()) return best;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && fs::exists(fs::path(dir) / "initdb") && fs::exists(fs::path(dir) / "postgres"))
                return dir;
    }
    Fail("no PostgreSQL server binaries (initdb, postgres) under /usr/lib/postgresql/*/bin or on PATH; "
         "install the postgresql package");
}

// Unix socket paths are limited to about 107 bytes, so a long TMPDIR falls back to /tmp.
fs::path TempRoot() {
    std::error_code ec;
    fs::path root = fs::temp_directory_path(ec);
    // The limit of 60 leaves room for the cluster's folder name and the socket file inside it.
    if (ec || root.native().size() > 60) root = "/tmp";
    return root;
}

bool ProcessAlive(pid_t pid) {
    // kill() takes zero and negative numbers as process groups, so they are turned away first.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and just tests for existence. EPERM means the process exists but
    // belongs to another user.
    if (kill(pid, 0) != 0) return errno == EPERM;
    // A zombie still answers kill(); it no longer serves anything.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program name stands in parentheses and may itself contain ')' or spaces, so the last ')'
    // is the one that ends it. In "42 (postgres) Z 1" it is at index 12 and the state letter is at
    // 14.
    auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

// A folder whose creating process and server are both gone was left by a run that died.
void SweepStaleFolders(const fs::path& root) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(TestCluster::kFolderPrefix)) continue;
        const std::string rest = name.substr(TestCluster::kFolderPrefix.size());
        // After the prefix comes the creator's process id and a dash, so "4242-aB3xYz" yields
        // 4242. A name without that shape is left alone.
        const auto dash = rest.find('-');
        if (dash == std::string::npos) continue;
        auto owner = VersionNumber(rest.substr(0, dash));
        if (!owner || ProcessAlive(static_cast<pid_t>(*owner))) continue;
        std::ifstream pidFile(entry.path() / "data" / "postmaster.pid");
        long serverPid = 0;
        // The first line of postmaster.pid is the server's process id. A server that has outlived
        // its creator still uses the folder, so the folder is kept.
        if (pidFile >> serverPid && ProcessAlive(static_cast<pid_t>(serverPid))) continue;
        // Parallel test processes sweep the same folders: the rename lets one of them take each
        // folder whole, under a name of its own that a later sweep clears should it die midway.
        static std::atomic<unsigned> claims = 0;
        const fs::path claimed = root / (std::string(TestCluster::kFolderPrefix) + std::to_string(getpid()) + "-swept" +
                                         std::to_string(claims++));
        std::error_code renameError;
        fs::rename(entry.path(), claimed, renameError);
        if (renameError) continue;  // another sweep took it first
        std::error_code removeError;
        // A failed removal is ignored. What remains bears this process's id and is left for a
        // sweep after this process has ended.
        fs::remove_all(claimed, removeError);
    }
}

// Keeps the characters that need no escape in a URI and writes the others as two hex digits, so
// "/tmp" becomes "%2Ftmp". The loop variable is unsigned because a negative char would break both
// isalnum and the table index.
std::string PercentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Everything the forked child needs, prepared before fork so the child only makes system calls.
struct ChildSpec {
    // The first entry is both the path to execute and argv[0], and it must be a full path because
    // execve does not search PATH.
    std::vector<std::string> args;
    fs::path workDir;
    fs::path logFile;
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
    // Set for the server. initdb and cp leave it false, since RunToEnd waits for them.
    bool dieWithParent = false;
};

// Returns the child's process id at once. A failure after the fork reaches the caller only as an
// exit code: 126 for the user switch, 125 for the tie to the parent, 124 for the redirections, 123
// for the folder and 127 for the exec.
pid_t Spawn(const ChildSpec& spec) {
    std::vector<char*> argv;
    for (const auto& a : spec.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string envPath = "PATH=/usr/bin:/bin", envLocale = "LC_ALL=C";
    // The child gets just these two variables, so the caller's PG* settings cannot influence the
    // server, and LC_ALL=C keeps the log messages untranslated.
    char* envp[] = {envPath.data(), envLocale.data(), nullptr};
    const std::string work = spec.workDir.string(), log = spec.logFile.string();
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
    if (pid > 0) return pid;

    // Child: only async-signal-safe calls from here to exec.
    if (spec.switchUser) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (setgroups(1, &spec.gid) != 0 || setgid(spec.gid) != 0 || setuid(spec.uid) != 0) _exit(126);
    }
    // Set after the user switch, which would clear it.
    if (spec.dieWithParent) {
        // The parent may die between fork and prctl, and then no signal would come, so the parent
        // id taken before the fork is compared afterwards. Linux ties the signal to the thread
        // that forked, so that thread has to live as long as the server is needed. SIGINT is
        // PostgreSQL's fast shutdown.
        if (prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || getppid() != parent) _exit(125);
    }
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // dup2 clears close-on-exec on the copies, so descriptors 0 to 2 survive the exec while the
    // originals close.
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(124);
    if (chdir(work.c_str()) != 0) _exit(123);
    // The server must not keep this process's sockets and files open.
    close_range(3, ~0U, 0);
    execve(argv[0], argv.data(), envp);
    // Reached only if execve failed. _exit skips the exit handlers and buffered output inherited
    // from the parent, which must not run twice.
    _exit(127);
}

// Polls, because waitpid has no time limit. An empty result means the process is still running and
// is the caller's to end. With ECHILD there is no child left to wait for, and the status stays 0.
std::optional<int> WaitFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return status;
        if (Clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Decodes the raw waitpid status: 256 reads as exit code 1, and 9 as signal 9.
std::string DescribeExit(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Shared by the direct and the template route, so both give the same kind of database folder. "-A
// trust" asks for no password, and ConnectionString relies on that by carrying none.
std::vector<std::string> InitdbArgs(const fs::path& binDir, const fs::path& data, const std::string& superuser) {
    return {(binDir / "initdb").string(), "-D", data.string(), "-U", superuser, "-A", "trust", "-E", "UTF8", "--locale=C",
            "--no-sync"};
}

}  // namespace

TestCluster::TestCluster(TestClusterOptions options) : options_(std::move(options)) {
    binDir_ = FindBinDir(options_.binDir);
    if (geteuid() == 0) {
        const passwd* user = getpwnam(options_.runAs.c_str());
        if (!user)
            Fail("PostgreSQL refuses to run as root and there is no user '" + options_.runAs +
                 "' to run it as; the postgresql package creates one");
        // getpwnam returns static storage that a later call may overwrite, so the ids are copied
        // out right away.
        switchUser_ = true;
        uid_ = user->pw_uid;
        gid_ = user->pw_gid;
    }
    const fs::path root = TempRoot();
    SweepStaleFolders(root);
    // The process id in the name is what SweepStaleFolders later reads to tell whether the creator
    // is still alive. mkdtemp replaces the X characters in place.
    std::string pattern = (root / (std::string(kFolderPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) Fail("cannot create a folder under " + root.string() + ": " + std::strerror(errno));
    folder_ = pattern;
    try {
        // mkdtemp made the folder for root with mode 0700, so the server's user could not even
        // enter it without this.
        if (switchUser_ && chown(folder_.c_str(), uid_, gid_) != 0)
            Fail("cannot hand " + folder_.string() + " to " + options_.runAs + ": " + std::strerror(errno));
        InitDatabaseFolder();
        StartServer();
    } catch (...) {
        // The destructor does not run for an object whose constructor threw. Messages that quote
        // the logs are already built by now, so the folder can go.
        Stop();
        throw;
    }
}

TestCluster::~TestCluster() { Stop(); }

void TestCluster::SweepStale(const fs::path& root) { SweepStaleFolders(root); }

// The cluster starts on the first call and stops at normal process exit. If the start throws, the
// next call tries again.
TestCluster& TestCluster::Shared() {
    static TestCluster cluster;
    return cluster;
}

void TestCluster::RunToEnd(const std::vector<std::string>& args, const fs::path& log, const char* what) {
    const pid_t pid = Spawn({.args = args, .workDir = folder_, .logFile = log, .switchUser = switchUser_, .uid = uid_, .gid = gid_});
    const auto status = WaitFor(pid, std::chrono::seconds(options_.startTimeoutSeconds));
    if (!status) {
        // SIGKILL cannot be caught, and the wait after it reaps the child so that no zombie
        // remains.
        kill(pid, SIGKILL);
        WaitFor(pid, std::chrono::seconds(5));
        Fail(std::string(what) + " did not finish in time");
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        Fail(std::string(what) + " failed (" + DescribeExit(*status) + "):\n" + LogTail());
}

void TestCluster::InitDatabaseFolder() {
    // CopyTemplate returns false when a template cannot be used, and plain initdb follows. A
    // failing initdb or cp inside it throws instead and ends the start.
    if (options_.reuseTemplate && CopyTemplate()) return;
    RunToEnd(InitdbArgs(binDir_, folder_ / "data", options_.superuser), folder_ / "initdb.log", "initdb");
}

// The template lives beside the clusters, one per server build, superuser and owner. Only a
// folder this user owns and nobody else can enter is trusted; anything else means plain initdb.
bool TestCluster::CopyTemplate() {
    const uid_t owner = switchUser_ ? uid_ : geteuid();
    const std::string key = "v1-" + std::to_string(std::hash<std::string>{}(binDir_.string() + "|" + options_.superuser) % 1000000007u) +
                            "-" + std::to_string(owner);
    const fs::path root = folder_.parent_path();
    const fs::path templ = root / ("cardtable-pgtemplate-" + key);
    auto trusted = [&](const fs::path& p) {
        // lstat looks at the entry itself, so a symbolic link is not taken for a folder. The mask
        // rejects any right for group or others: 0700 passes, while 0750 leaves 050 and fails.
        struct stat st {};
        return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == owner && (st.st_mode & 077) == 0;
    };
    // The check without the lock spares later runs the wait. It cannot see a half-filled template,
    // because the folder gets its final name by rename after initdb has finished.
    if (!trusted(templ)) {
        const std::string lockPath = (root / ("cardtable-pgtemplate-" + key + ".lock")).string();
        const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lock < 0) return false;
        struct LockGuard {
            int fd;
            // Closing the descriptor releases the lock, on the early returns and on an exception
            // alike.
            ~LockGuard() { close(fd); }
        } guard{lock};
        if (flock(lock, LOCK_EX) != 0) return false;
        std::error_code ec;
        // Asked again under the lock, since another process may have built the template while this
        // one waited.
        if (!trusted(templ)) {
            if (fs::exists(fs::symlink_status(templ, ec))) return false;  // someone else's; leave it
            std::string pattern = (root / ("cardtable-pgtemplate-" + key + "-new-XXXXXX")).string();
            if (!mkdtemp(pattern.data())) return false;
            const fs::path fresh = pattern;
            if (switchUser_ && chown(fresh.c_str(), uid_, gid_) != 0) {
                fs::remove_all(fresh, ec);
                return false;
            }
            try {
                // The log goes to this cluster's folder, not the new template, because LogTail
                // reads it from there when initdb fails.
                RunToEnd(InitdbArgs(binDir_, fresh / "data", options_.superuser), folder_ / "initdb.log", "initdb");
            } catch (...) {
                fs::remove_all(fresh, ec);
                throw;
            }
            if (rename(fresh.c_str(), templ.c_str()) != 0) {
                fs::remove_all(fresh, ec);
                return false;
            }
        }
    }
    // "-a" keeps the modes and times of the files. The modes matter because PostgreSQL refuses to
    // start on a data folder that is open to others. The server works on the copy, so the template
    // stays as initdb left it.
    RunToEnd({"/bin/cp", "-a", (templ / "data").string(), (folder_ / "data").string()}, folder_ / "initdb.log",
             "copying the template database folder");
    return true;
}

void TestCluster::StartServer() {
    // No TCP at all; durability is not wanted from a cluster that lives for one test.
    ChildSpec spec{.args = {(binDir_ / "postgres").string(), "-D", (folder_ / "data").string(), "-k", folder_.string(),
                            "-c", "listen_addresses=", "-c", "unix_socket_permissions=0700", "-c", "fsync=off",
                            "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c",
                            "shared_buffers=16MB"},
                   .workDir = folder_,
                   .logFile = folder_ / "server.log",
                   .switchUser = switchUser_,
                   .uid = uid_,
                   .gid = gid_,
                   .dieWithParent = true};
    // Runs postgres directly, so this id is the main server process that Stop signals. It is
    // stored before the wait begins, so a timeout still leaves Stop something to end.
    serverPid_ = Spawn(spec);
    const std::string conninfo = ConnectionString();
    const auto end = Clock::now() + std::chrono::seconds(options_.startTimeoutSeconds);
    for (;;) {
        if (PQping(conninfo.c_str()) == PQPING_OK) return;
        int status = 0;
        if (waitpid(serverPid_, &status, WNOHANG) == serverPid_) {
            // waitpid has reaped the process and its id may be reused, so Stop must not signal it
            // any more.
            serverPid_ = -1;
            Fail("the server stopped while starting (" + DescribeExit(status) + "):\n" + LogTail());
        }
        if (Clock::now() >= end) Fail("the server did not accept connections in time:\n" + LogTail());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// May be called again without harm: the id is reset to -1 and the folder name emptied. The folder
// is removed after the wait for the server, which would otherwise still be writing there.
void TestCluster::Stop() {
    if (serverPid_ > 0) {
        // Fast shutdown ends open sessions; escalate only if it hangs.
        kill(serverPid_, SIGINT);
        if (!WaitFor(serverPid_, std::chrono::seconds(30))) {
            // SIGQUIT makes the server quit without a proper shutdown, which is acceptable because
            // its data is deleted next. With SIGKILL as the last step, the waits add up to at most
            // about 50 seconds.
            kill(serverPid_, SIGQUIT);
            if (!WaitFor(serverPid_, std::chrono::seconds(10))) {
                kill(serverPid_, SIGKILL);
                WaitFor(serverPid_, std::chrono::seconds(10));
            }
        }
        serverPid_ = -1;
    }
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec);
        folder_.clear();
    }
}

// libpq takes a host that begins with a slash as a socket folder. The path goes in as a query
// parameter, encoded, because plain slashes in the host position would end it.
std::string TestCluster::ConnectionString(std::string_view database) const {
    return "postgresql:///" + PercentEncode(database) + "?host=" + PercentEncode(folder_.string()) +
           "&user=" + PercentEncode(options_.superuser);
}

std::string TestCluster::CreateDatabase(std::string_view name) {
    // PostgreSQL cuts identifiers to 63 bytes, so a longer name would create a database other than
    // the one in the returned connection string.
    const bool valid = !name.empty() && name.size() <= 63 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!valid) Fail("bad database name '" + std::string(name) + "'");
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(ConnectionString().c_str()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) Fail(std::string("cannot connect: ") + PQerrorMessage(conn.get()));
    // Identifiers cannot be bound; the name is checked above and quoted here.
    std::unique_ptr<char, decltype(&PQfreemem)> quoted(PQescapeIdentifier(conn.get(), name.data(), name.size()),
                                                       &PQfreemem);
    if (!quoted) Fail(std::string("cannot quote the name: ") + PQerrorMessage(conn.get()));
    const std::string sql = "CREATE DATABASE " + std::string(quoted.get());
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(conn.get(), sql.c_str()), &PQclear);
    // A null result counts as a fatal error in libpq, so running out of memory ends here too, as
    // does a name that already exists.
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
        Fail("CREATE DATABASE " + std::string(name) + ": " + PQresultErrorMessage(result.get()));
    return ConnectionString(name);
}

// Gives the last 30 lines of each log and skips one that does not exist yet. It has to run before
// Stop removes the folder.
std::string TestCluster::LogTail() const {
    std::string out;
    for (const char* name : {"initdb.log", "server.log"}) {
        std::ifstream file(folder_ / name);
        if (!file) continue;
        std::deque<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
            if (lines.size() > 30) lines.pop_front();
        }
        for (const auto& line : lines) out += "  " + line + "\n";
    }
    return out;
}

}  // namespace pgsql
