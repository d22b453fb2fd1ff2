/*
 * Reads the command line into a LaunchOptions value and picks the random seed that fits the kind
 * of run. Parse does not print or exit: it stops at the first problem and leaves a message in
 * error, which the caller must check before using the other fields.
 */
#include "app/LaunchOptions.h"

#include <charconv>
#include <random>
#include <string_view>

#include "platform/engine/App.h"
#include "platform/net/SocketLink.h"

namespace app {

namespace {

// The whole text must be a number: "30" passes, while "30x", "ten" and an empty text fail. With
// "30x" the 30 has already been stored in out, so out counts only when the result is true.
bool ToInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* LaunchOptions::Usage() {
    return "usage: cardtable [--scene NAME] [--frames N] [--screenshot FILE.png] [--size WxH] [--headless]\n"
           "                 [--server HOST:PORT]\n";
}

std::uint64_t LaunchOptions::Seed() const {
    if (!screenshot.empty() || headless) return engine::AppOptions{}.seed;
    std::random_device source;
    // Two 32-bit draws fill the 64 bits, the first one shifted into the upper half.
    return (static_cast<std::uint64_t>(source()) << 32) ^ source();
}

LaunchOptions LaunchOptions::Parse(int argc, char** argv) {
    LaunchOptions o;
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        // Calling this moves i on to the value, so it may run only once per option; otherwise the
        // next option would be swallowed.
        auto value = [&]() -> std::string_view { return hasValue ? std::string_view(argv[++i]) : std::string_view(); };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene" || a == "--screenshot" || a == "--frames" || a == "--size" ||
                   a == "--server") {
            if (!hasValue) {
                o.error = std::string(a) + " needs a value";
                break;
            }
            std::string_view v = value();
            if (a == "--scene") {
                o.scene = v;
            } else if (a == "--server") {
                if (!net::SocketAddress::Parse(std::string(v))) o.error = "--server wants HOST:PORT";
                else o.server = v;
            } else if (a == "--screenshot") {
                o.screenshot = v;
            } else if (a == "--frames") {
                if (!ToInt(v, o.frames) || o.frames < 0) o.error = "--frames wants a count of 0 or more";
            } else {
                // Splits at the first x, so "640x360" gives 640 and 360, while "640x360x2" fails
                // on its second part. Both sides must be from 1 to 8192, and the options are
                // written only after both have passed.
                const auto x = v.find('x');
                int w = 0, h = 0;
                if (x == std::string_view::npos || !ToInt(v.substr(0, x), w) || !ToInt(v.substr(x + 1), h) || w <= 0 ||
                    h <= 0 || w > 8192 || h > 8192)
                    o.error = "--size wants WIDTHxHEIGHT";
                else {
                    o.width = w;
                    o.height = h;
                }
            }
        } else {
            o.error = "unknown option " + std::string(a);
        }
    }
    return o;
}

}  // namespace app
