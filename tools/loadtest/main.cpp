// cardload: a load run against a cardtable-server on loopback. N tables of four bot clients each
// play a bounded number of games over real sockets, then the run reports games per second, the
// connections held, the relay latency of the remote calls (p50, p99) and the server's CPU and
// memory. Starts its own server unless --server names one on this machine, and stops by itself.
//
//   cardload [--tables N] [--games G] [--think MS] [--workers W] [--io-threads K] [--ramp T]
//            [--seconds S] [--timeline S] [--server-io-threads K]
//            [--server-bin PATH | --server 127.0.0.1:PORT]
//
// --think is how long each bot holds its card before playing (0: at once, which measures the
// server's throughput more than its relay: every table then has a call in flight at all times).
// --timeline S also prints the relay latency of the calls sent in each window of S seconds, to tell
// a start-up burst from a steady tail.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/net/IoThread.h"
#include "tools/loadtest/LoadTable.h"
#include "tools/loadtest/ServerProcess.h"

namespace {

// Parse fills this once and main keeps it const, so the worker threads read it without a lock.
// Each initialiser is the default for an option left off the command line.
struct Options {
    int tables = 100;
    int games = 2;
    int thinkMs = 0;
    int workers = 4;
    int ioThreads = 2;
    int ramp = 500;  // tables started per second
    double seconds = 120;
    int timeline = 0;  // seconds a window; 0: no timeline
    // Parse accepts only 0..64, so -1 can't be typed and stays distinct from an explicit 0.
    int serverIoThreads = -1;  // -1: the server's default
    std::string serverBin = CARDLOAD_SERVER_BIN;
    std::string server;  // an existing server; empty: start one
    // Empty means the command line was good; main tests this before it uses any other field.
    std::string error;
};

// Succeeds only for a whole string that is a positive int: "12x" fails because p stops short of
// the end, and "0" fails on out > 0. Options that allow 0 must therefore test for it before
// calling. Since out can be written even when the result is false, callers must not use it after a
// failure.
bool ToInt(const char* s, int& out) {
    std::string_view v(s);
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size() && out > 0;
}

bool Loopback(const net::SocketAddress& a) {
    return a.host == "localhost" || a.host == "::1" || a.host.rfind("127.", 0) == 0;
}

// Each option takes exactly one value, so the value is fetched before the name is looked at. The
// first error ends the loop, and the caller must then ignore the other fields.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            o.error = a + " needs a value";
            break;
        }
        const char* v = argv[++i];
        if (a == "--tables") {
            if (!ToInt(v, o.tables) || o.tables > 5000) o.error = "--tables wants 1..5000";
        } else if (a == "--games") {
            if (!ToInt(v, o.games) || o.games > 1000) o.error = "--games wants 1..1000";
        } else if (a == "--think") {
            if (std::string_view(v) == "0") o.thinkMs = 0;
            else if (!ToInt(v, o.thinkMs) || o.thinkMs > 60000) o.error = "--think wants 0..60000 ms";
        } else if (a == "--workers") {
            if (!ToInt(v, o.workers) || o.workers > 64) o.error = "--workers wants 1..64";
        } else if (a == "--io-threads") {
            if (!ToInt(v, o.ioThreads) || o.ioThreads > 64) o.error = "--io-threads wants 1..64";
        } else if (a == "--ramp") {
            if (!ToInt(v, o.ramp) || o.ramp > 100000) o.error = "--ramp wants 1..100000 tables a second";
        } else if (a == "--seconds") {
            int s = 0;
            if (!ToInt(v, s) || s > 3600) o.error = "--seconds wants 1..3600";
            o.seconds = s;
        } else if (a == "--timeline") {
            if (!ToInt(v, o.timeline) || o.timeline > 3600) o.error = "--timeline wants 1..3600 s";
        } else if (a == "--server-io-threads") {
            if (std::string_view(v) == "0") o.serverIoThreads = 0;
            else if (!ToInt(v, o.serverIoThreads) || o.serverIoThreads > 64) o.error = "--server-io-threads wants 0..64";
        } else if (a == "--server-bin") {
            o.serverBin = v;
        } else if (a == "--server") {
            // Parsed here only to check it; main parses the same string again and relies on this
            // check when it dereferences the result.
            auto addr = net::SocketAddress::Parse(v);
            if (!addr || !Loopback(*addr)) o.error = "--server wants a loopback HOST:PORT";
            o.server = v;
        } else {
            o.error = "unknown option " + a;
        }
    }
    return o;
}

// Picks the element at index q * (n - 1), rounded down, and turns microseconds into milliseconds.
// With 200 values and q = 0.99 that is 197.01, so index 197; q = 1.0 gives the largest.
// nth_element reorders v but keeps its values, so repeated calls on one vector work, while any
// order the caller had is lost.
double Percentile(std::vector<std::uint32_t>& v, double q) {
    if (v.empty()) return 0;
    auto at = v.begin() + static_cast<std::ptrdiff_t>(q * double(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at / 1000.0;
}

// Groups calls by when they were sent, not when they were answered, so relays may come in any
// order. sentAt and startMicros must count from the same epoch.
void PrintTimeline(const std::vector<loadtest::LoadTable::Relay>& relays, std::int64_t startMicros, int window) {
    std::vector<std::vector<std::uint32_t>> buckets;
    for (const auto& r : relays) {
        // With a 10 s window, a call sent 25 s after the start lands in bucket 2, printed as 20-30
        // s. The clamp keeps a negative offset from becoming a huge index, and the LL factor keeps
        // 3600 * 1000000 from overflowing an int.
        const auto at = static_cast<std::size_t>(std::max<std::int64_t>(0, r.sentAt - startMicros) / (window * 1000000LL));
        if (at >= buckets.size()) buckets.resize(at + 1);
        buckets[at].push_back(r.micros);
    }
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        auto& b = buckets[i];
        if (b.empty()) continue;
        const std::size_t n = b.size();
        const double p50 = Percentile(b, 0.5), p99 = Percentile(b, 0.99), worst = Percentile(b, 1.0);
        std::printf("  sent %4zu-%4zu s: %7zu calls, p50 %8.2f ms, p99 %8.2f ms, max %8.2f ms\n", i * window,
                    (i + 1) * window, n, p50, p99, worst);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    if (!o.error.empty()) {
        std::fprintf(stderr, "cardload: %s\nusage: cardload [--tables N] [--games G] [--think MS] [--workers W] "
                             "[--io-threads K] [--ramp T] [--seconds S] [--timeline S] [--server-io-threads K] "
                             "[--server-bin PATH | --server 127.0.0.1:PORT]\n",
                     o.error.c_str());
        // Bad usage exits with 2, which sets it apart from the 1 of a server that didn't start or
        // a run with failed or unfinished tables.
        return 2;
    }
    loadtest::ServerProcess process;
    net::SocketAddress address;
    if (o.server.empty()) {
        std::string error;
        if (!process.Start(o.serverBin, o.serverIoThreads, error)) {
            std::fprintf(stderr, "cardload: %s\n", error.c_str());
            return 1;
        }
        address = {"127.0.0.1", process.port()};
    } else {
        address = *net::SocketAddress::Parse(o.server);
    }

    std::vector<std::shared_ptr<net::IoThread>> io;
    // Tables share these threads in turn by t % ioThreads: with two, even tables use the first and
    // odd ones the second.
    for (int i = 0; i < o.ioThreads; ++i) io.push_back(std::make_shared<net::IoThread>());
    std::vector<std::unique_ptr<loadtest::LoadTable>> tables;
    for (int t = 0; t < o.tables; ++t)
        tables.push_back(std::make_unique<loadtest::LoadTable>(
            t, loadtest::TableOptions{address, o.games, o.thinkMs / 1000.0, static_cast<long>(getpid()),
                                   io[static_cast<std::size_t>(t % o.ioThreads)]}));

    // Taken once the tables are built, so their construction is not in the measured time.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(o.seconds);
    // One slot per worker, atomic because the main thread sums them while the workers run.
    std::vector<std::atomic<int>> connected(static_cast<std::size_t>(o.workers));
    const std::int64_t startMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
    // Not atomic: each worker appends only to its own slot, and main reads them only after the
    // join. The outer vector must not be resized meanwhile.
    std::vector<std::vector<loadtest::LoadTable::Relay>> latencies(static_cast<std::size_t>(o.workers));
    // Set to the full count before any thread exists, so the sampling loop below can't see 0 too
    // early.
    std::atomic<int> running{o.workers};
    std::vector<std::thread> workers;
    for (int w = 0; w < o.workers; ++w) {
        // w is copied because the loop goes on changing it; the rest is captured by reference and
        // outlives the threads, which are joined below.
        workers.emplace_back([&, w] {
            std::vector<loadtest::LoadTable*> mine;
            // Deals the tables out in strides: of four workers, worker 1 gets tables 1, 5, 9 and
            // so on. No table has two workers, so Start and Step are never called on it from two
            // of them.
            for (std::size_t t = static_cast<std::size_t>(w); t < tables.size(); t += static_cast<std::size_t>(o.workers))
                mine.push_back(tables[t].get());
            // Tables join at the ramp's pace, as players would, not all in one instant.
            std::size_t started = 0;
            auto last = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() < deadline) {
                const auto now = std::chrono::steady_clock::now();
                const float dt = std::chrono::duration<float>(now - last).count();
                last = now;
                const double since = std::chrono::duration<double>(now - start).count();
                // Each worker keeps to its share of the ramp. At 500 a second with four workers,
                // 0.1 s gives 12.5, cut to 12, plus 1: 13 tables due. The 1 lets the first table
                // start at once.
                const auto due = static_cast<std::size_t>(since * o.ramp / o.workers) + 1;
                for (; started < mine.size() && started < due; ++started) mine[started]->Start();
                // Tables still waiting for the ramp keep the worker alive even if all those
                // started so far are done.
                bool any = started < mine.size();
                int held = 0;
                for (std::size_t k = 0; k < started; ++k) {
                    auto* t = mine[k];
                    if (t->Done()) continue;
                    // Step must stand on the left of ||, or a true any would skip it and the table
                    // would not advance in this pass.
                    any = t->Step(dt) || any;
                    held += t->Connected();
                    // Collected right after Step because a table that is now done is skipped in
                    // the next pass.
                    auto l = t->TakeLatencies();
                    latencies[static_cast<std::size_t>(w)].insert(latencies[static_cast<std::size_t>(w)].end(), l.begin(), l.end());
                }
                connected[static_cast<std::size_t>(w)] = held;
                if (!any) break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            --running;
        });
    }
    int peak = 0;
    // The baseline for the CPU figure: what the server used before this sample is subtracted in
    // the report.
    loadtest::ServerProcess::Usage first = process.Sample(), peakUsage = first;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int held = 0;
        for (auto& c : connected) held += c;
        peak = std::max(peak, held);
        auto u = process.Sample();
        peakUsage.rssMiB = std::max(peakUsage.rssMiB, u.rssMiB);
        peakUsage.peakRssMiB = std::max(peakUsage.peakRssMiB, u.peakRssMiB);
        // The latest value rather than a maximum, as the report needs the difference between the
        // last sample and the first.
        peakUsage.cpuSeconds = u.cpuSeconds;
        peakUsage.threads = std::max(peakUsage.threads, u.threads);
    }
    // From here on the workers are gone, so main can read the tables and latencies without
    // locking.
    for (auto& t : workers) t.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int games = 0, failed = 0, unfinished = 0;
    std::string firstFailure;
    std::map<std::string, int> reasons;
    for (auto& t : tables) {
        games += t->GamesPlayed();
        // Failure is tested first, so a failed table is not counted as unfinished as well.
        // Unfinished tables are those the deadline cut off.
        if (t->Failed()) {
            ++failed;
            if (firstFailure.empty()) firstFailure = t->failure();
            ++reasons[t->failure().substr(t->failure().find(": ") + 2)];
        } else if (!t->Done()) {
            ++unfinished;
        }
    }
    std::vector<loadtest::LoadTable::Relay> relays;
    for (auto& l : latencies) relays.insert(relays.end(), l.begin(), l.end());
    std::vector<std::uint32_t> all;
    all.reserve(relays.size());
    // A separate copy for Percentile to reorder; relays keeps each latency paired with its send
    // time for the timeline.
    for (const auto& r : relays) all.push_back(r.micros);
    const std::size_t relayed = all.size();
    const double p50 = Percentile(all, 0.50), p99 = Percentile(all, 0.99), worst = Percentile(all, 1.0);
    // Destroys the tables while the server is still up, and only after their counts and failure
    // texts have been read.
    tables.clear();
    const int exitStatus = o.server.empty() ? process.Stop() : 0;

    std::printf("tables %d, think %d ms, games %d of %d in %.2f s: %.1f games/s\n", o.tables, o.thinkMs, games,
                o.tables * o.games, elapsed, games / elapsed);
    std::printf("connections held at most %d\n", peak);
    std::printf("relayed calls %zu: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", relayed, p50, p99, worst);
    // CPU is measured against one core, so 3 s used in a 2 s run prints as 150%.
    if (o.server.empty())
        std::printf("server: cpu %.2f s (%.0f%% of one core), rss peak %.1f MiB, threads %d, exit %d\n",
                    peakUsage.cpuSeconds - first.cpuSeconds,
                    100.0 * (peakUsage.cpuSeconds - first.cpuSeconds) / elapsed, peakUsage.peakRssMiB,
                    peakUsage.threads, exitStatus);
    if (o.timeline) PrintTimeline(relays, startMicros, o.timeline);
    if (failed || unfinished) {
        std::printf("failed tables %d, unfinished %d%s%s\n", failed, unfinished, firstFailure.empty() ? "" : "; first: ",
                    firstFailure.c_str());
        for (const auto& [why, n] : reasons) std::printf("  %d: %s\n", n, why.c_str());
    }
    return failed || unfinished ? 1 : 0;
}
