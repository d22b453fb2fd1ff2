#pragma once
// Reading a pasted hand log (the key=value lines of a record dump) for the hand-log viewer, and
// working out its widow and tricks. Pure functions: the viewer (GameSummery) keeps the state.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"

struct GameSummeryParser {
    using Info = std::map<std::string, std::string>;

    // Splits the text into lines (a trailing CR dropped) and stores every "key=value" line in
    // info, a later key replacing an earlier one; keys of earlier logs stay.
    static std::vector<std::string> ReadLines(const std::string& text, Info& info);

    // The first of Diamonds, Spades, Clubs, Hearts, NoSuits the value contains.
    static std::optional<Suits> TrumpOf(const std::string& value);
    // Normal, Naras, AceNaras or Saras as the record dump writes them.
    static std::optional<GameMode> ModeOf(const std::string& value);
    // The blank-separated decimal card bytes of a pool; nothing (and why) for a bad token.
    static std::optional<std::vector<std::uint8_t>> ParsePool(const std::string& value, std::string& error);
    // The last seat whose "player{i}Bid" is a bid (100 or more: passes are 90 or less, no bid 95),
    // else 0; nothing (and why) when a bid key is missing or no number.
    static std::optional<int> FirstLeader(const Info& info, std::string& error);
    // The Hokm hand's first leader: the hakem, "CurrentLeader" of the dump, who leads the first
    // trick at the table; seat 0 when the log has no such seat.
    static int HokmFirstLeader(const Info& info);
    // Widow of a Shelem pool of n cards: 4 when n is a multiple of 4, 6 when n + 2 is; 0 when the
    // pool cannot be a hand (also when it holds fewer cards than its widow).
    static int WidowSize(std::size_t n);

    struct Placement {
        std::uint8_t card;
        int seat;
        int cell;  // trick * 4 + seat
    };
    struct Trick {
        int leader;
        int winner;
        std::vector<Placement> cards;
    };
    // The pool from `first` on, four cards a trick in playing order, starting with leader; each
    // trick's winner (the first strictly highest value) leads the next. value(card, led suit).
    static std::vector<Trick> Tricks(const std::vector<std::uint8_t>& pool, std::size_t first, int leader,
                                     const std::function<int(std::uint8_t, Suits)>& value,
                                     const std::function<Suits(std::uint8_t)>& suitOf);
};
