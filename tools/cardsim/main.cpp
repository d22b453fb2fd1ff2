// cardsim: plays whole games through the real table scene with the bots in every seat and prints
// one JSON line. Exit 0 when every game finished and nothing logged an error, 1 otherwise, 2 for a
// command line it does not understand.
#include <cstdio>
#include <string>

#include "tools/cardsim/src/SimOptions.h"
#include "tools/cardsim/src/Simulator.h"

int main(int argc, char** argv) {
    cardsim::Options options;
    std::string error;
    if (!cardsim::Options::Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "cardsim: %s\n%s", error.c_str(), cardsim::Options::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(cardsim::Options::Usage(), stdout);
        return 0;
    }
    const cardsim::RunSummary summary = cardsim::Run(options);
    std::printf("%s\n", summary.ToJson().dump().c_str());
    if (!summary.error.empty()) {
        std::fprintf(stderr, "cardsim: %s\n", summary.error.c_str());
        return 2;
    }
    return summary.ok() ? 0 : 1;
}
