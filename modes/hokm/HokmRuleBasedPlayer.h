#pragma once
// The card-play bot of the Hokm tables. The leader is the hakem; a hand is won by the first team
// to take seven tricks, so no point cards are fed. The bot leads a suit its partner can trump,
// then sure winners or trumps when it holds enough of the trumps still out, and follows by its
// place in the trick.
#include <cstdint>

#include "core/bot/AbstractRuleBasedPlayer.h"

class HokmRuleBasedPlayer : public AbstractRuleBasedPlayer {
public:
    void CardHasBeenPlayed(std::uint8_t card) override;
    // The completed tricks of the hand: the pool's first whole groups of four.
    void GetAllPlayedCards() override;
    std::uint8_t PlayerTurn0(bool first_play) override;
    std::uint8_t PlayerTurn1() override;
    std::uint8_t PlayerTurn2() override;
    std::uint8_t PlayerTurn3() override;
    bool ShouldPlayHokm() override;

    // The partner failed to follow the card's suit and has not failed to follow trumps.
    bool MyPartnerTavorn(Suits trump, std::uint8_t card) const;

private:
    // Trick strength against the led suit.
    int ValueOf(std::uint8_t card);
    bool OfSuit(std::uint8_t card, Suits suit) const;
    bool HoldsSuit(Suits suit);
};
