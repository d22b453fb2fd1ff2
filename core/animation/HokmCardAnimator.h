#pragma once
// The card animator of the Hokm tables: finds the hakem by dealing face up until the first ace,
// deals a hand in two parts (five cards each with the rest fanned in the middle, then eight
// more), stacks won tricks on one pile per side, one unit further along for every trick, and sends
// the winning side's pile into its score box while the score counts up.
#include <cstdint>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"

namespace ui {
class Text;
}

class HokmCardAnimator : public CardAnimator {
public:
    engine::Vec2 CardPositionTeam1{-4, -4};  // pile origin of screen indexes 0 and 2
    engine::Vec2 CardPositionTeam2{9, -3};   // pile origin of screen indexes 1 and 3
    engine::Vec3 ShakeIntensity{1.5f, 1.5f, 0};
    engine::Ref<engine::GameObject> ScoreBoxLeft;
    engine::Ref<engine::GameObject> ScoreBoxRight;
    engine::Ref<ui::Text> ScoreLeftText;
    engine::Ref<ui::Text> ScoreRightText;
    float NewScore = 0;
    engine::Ref<engine::GameObject> ScoreBox;
    engine::Ref<ui::Text> ScoreText;

    using CardAnimator::CleanPlayedCards;
    using CardAnimator::StoreCardForPlayer;

    engine::Routine DealCardsCoroutine(Players players, CardPlayer* dealer) override;
    void HideLastTrick() override;
    void SyncWonTricks(int us, int them, bool winner) override;
    engine::Routine DealRestOfCardsCoroutine(Players players, std::vector<std::uint8_t> values,
                                             bool spectator) override;
    engine::Routine DetermineHakemCoroutine(Players players, std::vector<std::uint8_t> values) override;
    void EarnCardsForPoint(float new_score, int winner_team, bool left) override;
    engine::Routine CleanPlayedCards(int score) override;

    void SendHokmInitialCardToPlayer(CardPlayer* player, Card* card, int index, float speed, bool invoke_state);
    void StoreCardForPlayer(Card* card, int player, int score, float delay);
    void PostEarnCardFirst(Card* card);
    void PostEarnCardRest(Card* card);
    engine::Routine PostEarnCardCo();

    // Where the trick_count-th trick of a side (0: screen indexes 0+2, 1: 1+3) lies, and its turn
    // in degrees about the screen normal.
    engine::Vec2 PileSpot(int side, int trick_count) const;
    static float PileAngle(int side) { return side == 0 ? 0.0f : -90.0f; }

protected:
    const char* BackgroundKey() const override;

private:
    AnimationFunc EarnFunc(bool first);
};
