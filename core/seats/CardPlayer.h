#pragma once
// One seat of the table as this screen shows it: who sits there, at which screen index, and the
// card objects of its hand and play spot. The seat decides no rule; it keeps the card objects in
// step with the game record and asks the card animator to move them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class Card;
class CardAnimator;

class CardPlayer {
public:
    explicit CardPlayer(CardAnimator* animator);

    int PlayerId = 0;                 // seat number 0..3; teams are 0+2 and 1+3
    std::string PlayerName;
    bool IsBot = false;
    engine::Ref<Card> PlayedCard;     // the card object on the play spot, if any
    bool IsLocal = false;
    int index = 0;                    // screen index: 0 bottom, 1 right, 2 top, 3 left
    std::string PlayFabID;            // empty for a bot or an empty seat
    int PlayerLevel = 0;
    int NumberOfDisplayingCards = 0;
    // The hand's card objects, left to right. A destroyed object reads as null.
    std::vector<engine::Ref<Card>> DisplayingCards;
    CardAnimator* Animator = nullptr;

    void ResetPlayerAttributes(int i);
    void ResetPlayerCards();
    void ResetPlayedCard() { PlayedCard.reset(); }
    void SetNumDisplayingCards() { NumberOfDisplayingCards = static_cast<int>(DisplayingCards.size()); }

    // Card rotation about the screen normal: 0, -90, -180 and +90 degrees for indexes 0..3.
    engine::Quat rotation() const { return rotation(index); }
    static engine::Quat rotation(int idx);
    static float RotationDegrees(int idx);

    float GetCardOffset() const;
    // Next slot of the end-of-round row; advances the running count.
    engine::Vec2 NextCardPositionSkip();

    void AssignCardToPlayer(Card* card);
    void AssignCardToPlayerAtIndex(int at, Card* card);
    int FindCardPlace(std::uint8_t card) const;
    void SyncDisplayingCards(int n);
    void ShowPlayerCards(const std::vector<std::uint8_t>& values);
    void HideCardValues();
    bool PlayThisCard(std::uint8_t v, const std::string& sound, bool fat);
    bool PlayMissedCard(Card* card, std::uint8_t v);
    void UpdatePlayedCard(std::uint8_t v);
    void ShowAllCards(const std::vector<std::uint8_t>& values);
    // Run as each move of the end-of-round row starts.
    void ShowAllCardsPost(Card* card);

    bool IsAvailableToSit() const { return PlayFabID.empty(); }
    bool Equals(const CardPlayer& other) const { return PlayerId == other.PlayerId; }
    bool operator==(const CardPlayer& other) const { return Equals(other); }
    std::string ToString() const;

private:
    // Drops hand entries whose objects were destroyed elsewhere.
    void PruneDestroyed();
};
