/*
 * Breaks a pasted log into key and value text, then turns single values into typed results and a
 * card pool into tricks. ReadLines comes first because the leader lookups search the map it fills,
 * while the other parsers take one value or count at a time. ParsePool and FirstLeader report bad
 * input through an empty result and an error text, whereas HokmFirstLeader falls back to seat 0.
 * Tricks knows no ranking rules itself and relies on the two functions it is given. Nothing is
 * kept between calls except what the caller holds in info.
 */
#include "core/diagnostics/GameSummeryParser.h"

#include <cctype>
#include <stdexcept>

std::vector<std::string> GameSummeryParser::ReadLines(const std::string& text, Info& info) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // The test includes pos equal to the size, so empty text gives one empty line and a final
    // newline gives an empty last line. The last pass sets pos to size + 1, which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    for (const auto& line : lines) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The value stops at a second equals sign, so "a=b=c" stores "b" under "a". Lines without
        // any equals sign are returned but not stored.
        auto next = line.find('=', eq + 1);
        info[line.substr(0, eq)] = line.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
    }
    return lines;
}

std::optional<Suits> GameSummeryParser::TrumpOf(const std::string& value) {
    const std::pair<const char*, Suits> order[] = {{"Diamonds", Suits::Diamonds},
                                                   {"Spades", Suits::Spades},
                                                   {"Clubs", Suits::Clubs},
                                                   {"Hearts", Suits::Hearts},
                                                   {"NoSuits", Suits::NoSuits}};
    // This is a case-sensitive substring search, so the suit name may have other text around it.
    for (auto& [name, suit] : order)
        if (value.find(name) != std::string::npos) return suit;
    return std::nullopt;
}

std::optional<GameMode> GameSummeryParser::ModeOf(const std::string& value) {
    // AceNaras has to be tested before Naras, because its text contains the shorter name.
    if (value.find("AceNaras") != std::string::npos) return GameMode::AceNaras;
    if (value.find("Naras") != std::string::npos) return GameMode::Naras;
    if (value.find("Saras") != std::string::npos) return GameMode::Saras;
    if (value.find("Normal") != std::string::npos) return GameMode::Normal;
    return std::nullopt;
}

// An empty or blank value gives an empty pool, not a failure, so callers must judge the count
// themselves.
std::optional<std::vector<std::uint8_t>> GameSummeryParser::ParsePool(const std::string& value, std::string& error) {
    std::vector<std::uint8_t> pool;
    std::size_t i = 0;
    while (i < value.size()) {
        if (std::isspace(static_cast<unsigned char>(value[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < value.size() && !std::isspace(static_cast<unsigned char>(value[j]))) ++j;
        std::string token = value.substr(i, j - i);
        // At most three digits are allowed, so std::stoi can neither throw nor overflow below.
        // "007" is read as 7, while "-1" and "256" are refused.
        bool digits = token.size() <= 3;
        for (char c : token) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (!digits || std::stoi(token) > 255) {
            error = "Card \"" + token + "\" of poolOfCards is not a card byte";
            return std::nullopt;
        }
        pool.push_back(static_cast<std::uint8_t>(std::stoi(token)));
        i = j;
    }
    return pool;
}

std::optional<int> GameSummeryParser::FirstLeader(const Info& info, std::string& error) {
    int leader = 0;
    // All four bids are read even after a leader is found, so one bad bid rejects the log. With
    // bids 110, 90, 120 and 85 the leader moves from seat 0 to seat 2.
    for (int i = 0; i < 4; ++i) {
        std::string key = "player" + std::to_string(i) + "Bid";
        auto it = info.find(key);
        if (it == info.end()) {
            error = "The log has no " + key;
            return std::nullopt;
        }
        try {
            std::size_t used = 0;
            int bid = std::stoi(it->second, &used);
            // std::stoi stops quietly at the first character that is not part of the number, so
            // "100x" would pass as 100. The throw sends it to the same handler as text with no
            // number or one out of range.
            if (used != it->second.size()) throw std::invalid_argument(key);
            // 100 is the lowest contract of the plain deck; every pass is stored as 90 or less.
            if (bid >= 100) leader = i;
        } catch (const std::exception&) {
            error = key + " \"" + it->second + "\" is not a number";
            return std::nullopt;
        }
    }
    return leader;
}

int GameSummeryParser::HokmFirstLeader(const Info& info) {
    auto it = info.find("CurrentLeader");
    if (it == info.end()) return 0;
    const std::string& v = it->second;
    // Exactly one character from 0 to 3 is accepted; even "2" with a space after it falls back to
    // seat 0.
    return v.size() == 1 && v[0] >= '0' && v[0] <= '3' ? v[0] - '0' : 0;
}

int GameSummeryParser::WidowSize(std::size_t n) {
    // For example, 52 gives 4, 54 gives 6 because 56 divides by 4, and 53 gives 0.
    int widow = n % 4 == 0 ? 4 : (n + 2) % 4 == 0 ? 6 : 0;
    // Sizes 0 and 2 pass the divisibility tests but are smaller than their widow, so they are
    // refused here.
    return n < std::size_t(widow) ? 0 : widow;
}

std::vector<GameSummeryParser::Trick> GameSummeryParser::Tricks(
    const std::vector<std::uint8_t>& pool, std::size_t first, int leader,
    const std::function<int(std::uint8_t, Suits)>& value, const std::function<Suits(std::uint8_t)>& suitOf) {
    std::vector<Trick> tricks;
    for (std::size_t start = first; start < pool.size(); start += 4) {
        // The leader starts as the winner and is replaced only by a higher card.
        Trick t{leader, leader, {}};
        const int index = int(tricks.size());
        Suits led = Suits::NoSuits;
        int best = 0;
        // The second bound lets a last trick with fewer than four cards through without reading
        // past the pool.
        for (std::size_t k = 0; k < 4 && start + k < pool.size(); ++k) {
            const std::uint8_t card = pool[start + k];
            const int seat = (leader + int(k)) % 4;
            // Cells follow seats, not playing order: with seat 2 leading the first trick, the
            // cards land in cells 2, 3, 0 and 1.
            t.cards.push_back({card, seat, index * 4 + seat});
            if (k == 0) {
                // The first card sets the led suit before any value is taken, since every value in
                // the trick depends on it.
                led = suitOf(card);
                best = value(card, led);
            } else if (int v = value(card, led); v > best) {
                best = v;
                t.winner = seat;
            }
        }
        // Seats in the next trick count from this winner, so one wrong value shifts all later
        // tricks.
        leader = t.winner;
        tricks.push_back(std::move(t));
    }
    return tricks;
}
