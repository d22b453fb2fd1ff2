// cardtable-server: the services for apps on other processes and machines. Runs until SIGINT or
// SIGTERM, then closes every connection and what the services hold open.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

#include "server/CardTableServer.h"
#include "server/ServerSettings.h"

int main(int argc, char** argv) {
    const server::ServerSettings settings = server::ServerSettings::Parse(argc, argv, [](const char* name) -> const char* {
        return std::getenv(name);
    });
    if (settings.help) {
        std::fputs(server::ServerSettings::Usage(), stdout);
        return 0;
    }
    if (!settings.error.empty()) {
        std::fprintf(stderr, "cardtable-server: %s\n%s", settings.error.c_str(), server::ServerSettings::Usage());
        return 2;
    }
    // The signals are taken by this thread alone: block them before any service thread starts.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    server::CardTableServer services(settings);
    std::string error;
    if (!services.Start(error)) {
        server::ServerLog("cannot start: " + error);
        return 1;
    }
    // The port line is what scripts wait for (useful with port 0).
    std::printf("listening %u %u\n", static_cast<unsigned>(services.Port()), static_cast<unsigned>(services.ImagePort()));
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stop, &sig);
    server::ServerLog(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    services.Stop();
    return 0;
}
