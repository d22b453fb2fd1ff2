#pragma once
// A Shelem rule set: the numbers that differ between the 52-card and the 54-card game. Tables
// make one at their start and never change it.
#include <cstdint>

class AbstratGameConfiguration {
public:
    virtual ~AbstratGameConfiguration() = default;

    int TOTAL_NUMBER_OF_CARDS = 0;
    std::uint8_t TOTAL_SCORE = 0;   // points of one round; bidding exactly this is Shelem
    std::uint8_t SHELEM_SCORE = 0;  // carried along; no rule reads it
    std::uint8_t MIN_BID = 0;
    int NUMBER_OF_DISCARDS = 0;     // widow size
    bool HasJoker = false;

    bool IsShelem(int bid) const { return bid == TOTAL_SCORE; }
    bool IsSuperShelem(int bid) const { return bid == TOTAL_SCORE + 5; }

protected:
    AbstratGameConfiguration(int cards, std::uint8_t total, std::uint8_t shelem, std::uint8_t minBid,
                             int discards, bool joker)
        : TOTAL_NUMBER_OF_CARDS(cards),
          TOTAL_SCORE(total),
          SHELEM_SCORE(shelem),
          MIN_BID(minBid),
          NUMBER_OF_DISCARDS(discards),
          HasJoker(joker) {}
};
