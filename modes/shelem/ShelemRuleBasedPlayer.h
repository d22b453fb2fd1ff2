#pragma once
// The card-play bot of the Shelem tables. The leader is the contract holder; its team is the
// leader team and the other two seats are the defenders. Point ("fat") cards are the Ten, Ace,
// Five and the jokers: the bot feeds them to a partner who wins the trick and revalues its Tens
// (Fives in the Naras modes) as the honours above them fall.
#include <cstdint>

#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/rules/AbstratGameConfiguration.h"

class ShelemRuleBasedPlayer : public AbstractRuleBasedPlayer {
public:
    void GetAllPlayedCards() override;
    bool IsThereJoker() override;
    std::uint8_t PlayerTurn0(bool first_play) override;
    std::uint8_t PlayerTurn1() override;
    std::uint8_t PlayerTurn2() override;
    std::uint8_t PlayerTurn3() override;
    bool IsItFirstPlay() override;
    void SetSmartValueForBot() override;
    bool ShouldPlayHokm() override;

    // A point card of the suit to throw (255 when none).
    std::uint8_t GiveMeSomethingFat(Suits suit, bool IncludeAce, bool IncludeHokm);
    bool ShouldIMakeItFat(std::uint8_t card);
    // Points the seat's side still needs against the contract.
    int HowMuchScoreToSuccess(int seat);
    std::uint8_t GetUselessAce(Suits suit);

protected:
    void ReadGameFacts() override;

private:
    Cards widowSpare_;
    // The rule set's widow size, round points and jokers, read once per decision while the facts
    // hold.
    int discards_ = 0;
    int totalScore_ = 0;
    bool hasJoker_ = false;
    // Var::Config of the current app, found once for this component's own app.
    const AbstratGameConfiguration* Config();
    engine::App* configApp_ = nullptr;
    std::shared_ptr<AbstratGameConfiguration>* configSlot_ = nullptr;
    int Discards();
    int TotalScore();
    // Trick strength against the led suit.
    int ValueOf(std::uint8_t card);
    bool HoldsSuit(Suits suit);
    // The highest card of the suit in the hand copy, 255 when none.
    std::uint8_t TopOf(Suits suit) const;
};
