/*
 * Runs the server as a child process and learns its port from the line it prints on standard
 * output, read through a pipe. Start blocks until that line comes or the child closes its output,
 * and cleans up through Stop on a bad start. Sample reads the child's costs from /proc while it
 * runs, and Stop ends it, collects its status and removes its picture folder.
 */
#include "tools/loadtest/ServerProcess.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace loadtest {

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Start(const std::string& executable, int ioThreads, std::string& error) {
    // Our process id in the name keeps load runs going on at the same time out of each other's
    // folder.
    pictures_ = (std::filesystem::temp_directory_path() / ("cardload-pictures-" + std::to_string(getpid()))).string();
    int out[2];
    if (pipe(out) != 0) {
        error = "no pipe";
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error = "cannot fork";
        return false;
    }
    if (pid_ == 0) {
        dup2(out[1], 1);
        close(out[0]);
        const std::string threads = std::to_string(ioThreads);
        if (ioThreads >= 0)
            execl(executable.c_str(), "cardtable-server", "--listen", "127.0.0.1", "--port", "0", "--image-port", "0",
                  "--pictures", pictures_.c_str(), "--database", ":memory:", "--io-threads", threads.c_str(),
                  static_cast<char*>(nullptr));
        else
            execl(executable.c_str(), "cardtable-server", "--listen", "127.0.0.1", "--port", "0", "--image-port", "0",
                  "--pictures", pictures_.c_str(), "--database", ":memory:", static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit leaves out the exit handlers and buffered output
        // copied from the parent, and the closing pipe tells the parent that no port will come.
        _exit(127);
    }
    // The parent must give up its own write end, or the read below would never see the end of the
    // pipe if the child dies early.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    unsigned port = 0, imagePort = 0;
    // Both numbers must be read: "listening 40001 40002" gives 2 and passes, and just the first is
    // kept.
    const bool ok = f && std::fscanf(f, "listening %u %u", &port, &imagePort) == 2;
    if (f) std::fclose(f);
    if (!ok) {
        error = "the server did not start (" + executable + ")";
        Stop();
        return false;
    }
    port_ = static_cast<std::uint16_t>(port);
    return true;
}

int ServerProcess::Stop() {
    // Makes a second call harmless, and keeps kill from getting -1, which would signal every
    // process it may reach.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    std::error_code ec;
    std::filesystem::remove_all(pictures_, ec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServerProcess::Usage ServerProcess::Sample() const {
    Usage u;
    if (pid_ <= 0) return u;
    const std::string base = "/proc/" + std::to_string(pid_);
    std::ifstream stat(base + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which sits in parentheses and may hold spaces.
    auto close = text.rfind(')');
    if (close != std::string::npos) {
        // Skips the parenthesis and the space after it, so the first field read is number 3, where
        // the loop starts counting.
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; rest >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
            if (i == 20) u.threads = std::stoi(field);
            if (i >= 20) break;
        }
        // The times are in clock ticks: 250 ticks at 100 per second are 2.5 seconds.
        u.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status(base + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The value is in kB and stod stops before the unit, so 20480 kB becomes 20 MiB.
        auto kib = [&] { return std::stod(line.substr(line.find(':') + 1)) / 1024.0; };
        if (line.rfind("VmRSS:", 0) == 0) u.rssMiB = kib();
        if (line.rfind("VmHWM:", 0) == 0) u.peakRssMiB = kib();
    }
    return u;
}

}  // namespace loadtest
