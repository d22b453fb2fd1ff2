#pragma once
// A `cardtable-server` child process on loopback for the load run, and what it costs: CPU time
// and resident memory from /proc.
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace loadtest {

class ServerProcess {
public:
    ~ServerProcess();
    // Starts the executable on free loopback ports (with `ioThreads` socket threads, -1: its
    // default); false with the reason when it cannot.
    bool Start(const std::string& executable, int ioThreads, std::string& error);
    // SIGTERM and wait; the exit status (-1 when it did not exit by itself).
    int Stop();
    std::uint16_t port() const { return port_; }

    struct Usage {
        double cpuSeconds = 0;   // user + system
        double rssMiB = 0;       // resident now
        double peakRssMiB = 0;   // resident at most
        int threads = 0;
    };
    Usage Sample() const;

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string pictures_;
};

}  // namespace loadtest
