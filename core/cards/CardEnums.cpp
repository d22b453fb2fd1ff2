/*
 * Gives enumeration values their display names. Each ToString holds a table in the order of its
 * enumeration and passes it to NameOf, which does the lookup and the range check.
 */
#include "core/cards/CardEnums.h"

#include <array>

namespace {
// `first` is the enumeration's lowest value and is subtracted to get the table index. A value
// outside the table comes back as digits: Suits 7 gives "7".
template <std::size_t N>
std::string NameOf(const std::array<const char*, N>& names, int value, int first = 0) {
    const int i = value - first;
    if (i >= 0 && i < static_cast<int>(N)) return names[static_cast<std::size_t>(i)];
    return std::to_string(value);
}
}  // namespace

std::string ToString(Suits s) {
    static constexpr std::array<const char*, 5> names{"Spades", "Diamonds", "Clubs", "Hearts",
                                                      "NoSuits"};
    return NameOf(names, static_cast<int>(s));
}

std::string ToString(Ranks r) {
    static constexpr std::array<const char*, 16> names{
        "NoRanks", "Two",  "Three", "Four",  "Five", "Six", "Seven",  "Eight",
        "Nine",    "Ten",  "Jack",  "Queen", "King", "Ace", "JokerB", "JokerR"};
    // Ranks start at -1, so every index moves up by one: Two (0) reads entry 1, JokerR (14) entry
    // 15.
    return NameOf(names, static_cast<int>(r), -1);
}

std::string ToString(GameState s) {
    // Order and count must match GameState. A name left out would leave a null pointer at the end,
    // which cannot be made into a string.
    static constexpr std::array<const char*, 18> names{
        "Idle",          "GameStarted",       "FirstRound",   "RoundStarted",
        "TurnSelectingBid", "TurnPlacingBid", "AddWidowCards", "WaitForLeader",
        "SelectGameMode", "SelectHokm",       "DealCards",    "SortCards",
        "TurnSelectingCard", "TurnConfirmedSelectedCard", "SkipTheRest", "RoundFinished",
        "GameFinished",  "PrematureFinished"};
    return NameOf(names, static_cast<int>(s));
}

std::string ToString(GameMode m) {
    static constexpr std::array<const char*, 4> names{"Normal", "Naras", "AceNaras", "Saras"};
    return NameOf(names, static_cast<int>(m));
}

std::string ToString(GameType t) {
    static constexpr std::array<const char*, 3> names{"Normal", "Joker", "Nares"};
    return NameOf(names, static_cast<int>(t));
}

std::string ToString(ScoreType t) {
    static constexpr std::array<const char*, 2> names{"Classic", "Modern"};
    return NameOf(names, static_cast<int>(t));
}
