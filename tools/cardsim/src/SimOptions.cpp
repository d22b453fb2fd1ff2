/*
 * Turns the command line into an Options value, or into an error text that names the faulty
 * argument. Parse walks the arguments once: flags stand alone, and every other option takes the
 * argument after it. Numbers go through strict helpers that accept a text only as a whole. Checks
 * here are general; whether a game supports a table type is left to its driver.
 */
#include "tools/cardsim/src/SimOptions.h"

#include <charconv>
#include <string_view>

namespace cardsim {

namespace {

// The whole text must be one number that fits T: "12" passes, while "", "12x", "+5" and an
// overflowing value fail. On "12x" out already holds 12, so do not use it after a failure.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(std::string_view text, double& out) {
    // from_chars for double is not in this standard library: a whole number of seconds will do.
    long long whole = 0;
    // Zero and negative limits are refused: "90" gives 90.0, while "0" and "1.5" fail.
    if (!ParseNumber(text, whole) || whole <= 0) return false;
    out = static_cast<double>(whole);
    return true;
}

}  // namespace

const char* Options::Usage() {
    return "usage: cardsim --game shelem|hokm [--games N] [--seed S] [--type normal|joker|nares]\n"
           "               [--score classic|modern] [--end-score 0..3] [--first-game K]\n"
           "               [--max-game-seconds T] [--verbose] [--online]\n"
           "Plays N whole games through the table scene with every seat played by the bots and\n"
           "prints one JSON line. Exits non-zero when a game does not finish or an error is logged.\n"
           "--online plays at the online table: four apps, one of them the room's master, over the\n"
           "in-process networking service; the four server records must match at every snapshot.\n";
}

bool Options::Parse(int argc, const char* const* argv, Options& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier use of out survives.
    out = Options{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Help does not end the parsing, so a bad option after it is still reported.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        if (arg == "--verbose") {
            out.verbose = true;
            continue;
        }
        if (arg == "--online") {
            out.online = true;
            continue;
        }
        // Flags were handled above, so a value must follow. An unknown option in last place is
        // therefore reported as missing its value, not as unknown.
        if (i + 1 >= argc) {
            error = "missing value after " + std::string(arg);
            return false;
        }
        // Takes the next argument whatever it looks like: in "--game --verbose" the game becomes
        // "--verbose" and the flag is not set.
        const std::string_view value = argv[++i];
        bool ok = true;
        if (arg == "--game") {
            // Any name is accepted here; RunOnline reports an unknown one when no driver exists
            // for it.
            out.game = std::string(value);
        } else if (arg == "--games") {
            // Zero is allowed and plays nothing.
            ok = ParseNumber(value, out.games) && out.games >= 0;
        } else if (arg == "--seed") {
            ok = ParseNumber(value, out.seed);
        } else if (arg == "--type") {
            out.type = std::string(value);
            // Only the spelling is checked. Joker passes here, but the Hokm driver's Check refuses
            // it.
            ok = value == "normal" || value == "joker" || value == "nares";
        } else if (arg == "--score") {
            out.score = std::string(value);
            ok = value == "classic" || value == "modern";
        } else if (arg == "--end-score") {
            ok = ParseNumber(value, out.endScore) && out.endScore >= 0 && out.endScore <= 3;
        } else if (arg == "--first-game") {
            ok = ParseNumber(value, out.firstGame) && out.firstGame >= 0;
        } else if (arg == "--max-game-seconds") {
            ok = ParseSeconds(value, out.maxGameSeconds);
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
        if (!ok) {
            // Values are stored before this test, so after a false return out may hold the
            // rejected value.
            error = "bad value for " + std::string(arg) + ": " + std::string(value);
            return false;
        }
    }
    return true;
}

}  // namespace cardsim
