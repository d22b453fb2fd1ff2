/*
 * Keeps a seat's card objects in line with the card values it is given and queues their moves on
 * the animator. SyncDisplayingCards fixes the number of cards in the hand; ShowPlayerCards and
 * ShowAllCards build on it to put values on them. PlayThisCard moves a card from the hand to
 * PlayedCard, and falls back to UpdatePlayedCard when it can't, which brings in a card from the
 * centre if the spot is empty. Hand entries can become null when their objects are destroyed
 * elsewhere, so the methods prune the list or test each entry before use.
 */
#include "core/seats/CardPlayer.h"

#include <algorithm>
#include <array>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {
constexpr std::uint8_t kNoCard = Constants::NO_CARD;

void SetTag(Card* c, const char* tag) {
    if (c && c->gameObject()) c->gameObject()->tag = tag;
}
}  // namespace

CardPlayer::CardPlayer(CardAnimator* animator) : Animator(animator) {}

// Turns the seat into a bot whose seat number and screen index are both i, so 2 gives "Bot2" at
// the top. IsLocal and the card objects are left as they were.
void CardPlayer::ResetPlayerAttributes(int i) {
    PlayerId = i;
    index = i;
    PlayerName = "Bot" + std::to_string(i);
    IsBot = true;
    PlayFabID.clear();
    PlayerLevel = 0;
}

// The hand's entries are dropped without destroying their objects; the card on the play spot is
// destroyed here.
void CardPlayer::ResetPlayerCards() {
    DisplayingCards.clear();
    NumberOfDisplayingCards = 0;
    if (Card* c = PlayedCard.get()) engine::GameObject::Destroy(c->gameObject());
    PlayedCard.reset();
}

engine::Quat CardPlayer::rotation(int idx) {
    // Worked out once: every card move to a seat asks for its turn.
    static const std::array<engine::Quat, 4> turns = [] {
        std::array<engine::Quat, 4> t{};
        for (int i = 0; i < 4; ++i) t[i] = engine::Quat::Euler({0, 0, RotationDegrees(i)});
        return t;
    }();
    // An index outside 0..3 must not reach the array; it takes the default of RotationDegrees, no
    // turn.
    if (idx >= 0 && idx < 4) return turns[idx];
    return engine::Quat::Euler({0, 0, RotationDegrees(idx)});
}

float CardPlayer::RotationDegrees(int idx) {
    switch (idx) {
        case 1: return -90;
        case 2: return -180;
        case 3: return 90;
        default: return 0;
    }
}

// The wide spacing needs both conditions: the local player, sitting at the bottom.
float CardPlayer::GetCardOffset() const {
    if (index == 0 && IsLocal) return Constants::CARD_POSITION_OFFSET_WIDE();
    return Constants::CARD_POSITION_OFFSET_TIGHT();
}

// NumberOfDisplayingCards serves as the slot number, so it must be 0 before the first card of a
// row. The third call then places its card two offsets to the right of the anchor. Without an
// animator or a valid index the row starts from the zero vector.
engine::Vec2 CardPlayer::NextCardPositionSkip() {
    engine::Vec2 p = Animator && index >= 0 && index < 4 ? CardAnimator::AnchorPosition(Animator->RevealPositions[index])
                                                         : engine::Vec2{};
    p.x += Constants::CARD_POSITION_OFFSET_NORMAL * static_cast<float>(NumberOfDisplayingCards);
    ++NumberOfDisplayingCards;
    return p;
}

void CardPlayer::AssignCardToPlayer(Card* card) {
    if (!card) return;
    DisplayingCards.emplace_back(card);
    card->Owner = this;
    SetTag(card, CardTag::NotPlayed);
}

void CardPlayer::AssignCardToPlayerAtIndex(int at, Card* card) {
    if (!card) return;
    // An index past either end is clamped, so the card goes first or last.
    at = std::clamp(at, 0, static_cast<int>(DisplayingCards.size()));
    DisplayingCards.insert(DisplayingCards.begin() + at, engine::Ref<Card>(card));
    card->Owner = this;
    SetTag(card, CardTag::NotPlayed);
}

// Gives the index of the first card that sorts after the new one, by suit and then by value, or
// the end if there is none. This needs a hand already in that order. With suits 0, 0, 2 in the
// hand, a card of suit 1 gets index 2. A card equal to one in the hand goes after it.
int CardPlayer::FindCardPlace(std::uint8_t card) const {
    const Suits s = Card::GetSuit(card);
    for (std::size_t i = 0; i < DisplayingCards.size(); ++i) {
        const Card* d = DisplayingCards[i].get();
        if (!d) continue;
        const Suits ds = Card::GetSuit(d->card_value);
        if (ds != s) {
            if (s < ds) return static_cast<int>(i);
        } else if (card < d->card_value) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(DisplayingCards.size());
}

// A card whose destruction has begun counts as gone even while its reference still reads as set.
void CardPlayer::PruneDestroyed() {
    std::erase_if(DisplayingCards, [](const engine::Ref<Card>& c) { return !c || c->IsDestroying(); });
}

void CardPlayer::SyncDisplayingCards(int n) {
    PruneDestroyed();
    if (n < 0) n = 0;
    // k is the surplus: 10 cards held and 12 wanted give -2, so two are made at the table centre;
    // 12 held and 11 wanted give 1, so the leftmost is dropped. Without an animator no card can be
    // made and the hand stays short.
    const int k = static_cast<int>(DisplayingCards.size()) - n;
    if (k < 0 && Animator) {
        const engine::Vec2 centre = CardAnimator::AnchorPosition(index >= 0 && index < 4 ? Animator->CardCenterPositions[index] : nullptr);
        for (int i = 0; i < -k; ++i) AssignCardToPlayer(Animator->NewCard(centre, rotation(), 0));
        Animator->RepositionCards(this, false, 2, 0);
    } else if (k > 0) {
        // Surplus cards are hidden before their references go, as the list no longer reaches them
        // afterwards.
        for (int i = 0; i < k; ++i)
            if (Card* c = DisplayingCards[i].get()) c->gameObject()->SetActive(false);
        DisplayingCards.erase(DisplayingCards.begin(), DisplayingCards.begin() + k);
        if (Animator) Animator->RepositionCards(this, false, 2, 0);
    }
    for (auto& ref : DisplayingCards) {
        if (Card* c = ref.get()) {
            c->OnHighlight(false);
            c->gameObject()->SetActive(true);
        }
    }
}

// Sorts the values by suit with a counting sort, then gives the value in each slot to the card
// object at the same position. The objects stay where they are in the list; their faces change.
void CardPlayer::ShowPlayerCards(const std::vector<std::uint8_t>& values) {
    PruneDestroyed();
    if (DisplayingCards.size() != values.size()) {
        engine::Debug::LogWarning("Displaying cards count " + std::to_string(DisplayingCards.size()) +
                                  " is not equal to card values count " + std::to_string(values.size()) +
                                  " for " + PlayerName);
        SyncDisplayingCards(static_cast<int>(values.size()));
    }
    // The hand is shown again on every turn; a card already showing its place is left alone.
    // Slot of each value: suit by suit (Spades .. Hearts, then no suit), record order within one.
    constexpr int kSuits = static_cast<int>(Suits::NoSuits) + 1;
    // Up to 64 values are sorted in fixed arrays without a heap allocation; the vectors are sized
    // when there are more.
    std::array<std::size_t, 64> small{};
    std::vector<std::size_t> large;
    std::size_t* order = small.data();  // order[slot] = index into values
    if (values.size() > small.size()) {
        large.resize(values.size());
        order = large.data();
    }
    std::array<std::size_t, kSuits + 1> start{};
    std::array<std::uint8_t, 64> suitSmall{};
    std::vector<std::uint8_t> suitLarge;
    std::uint8_t* suits = suitSmall.data();
    if (values.size() > suitSmall.size()) {
        suitLarge.resize(values.size());
        suits = suitLarge.data();
    }
    std::size_t counted = 0;  // values of a known suit; the rest (bad bytes) take no slot
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int s = static_cast<int>(Card::GetSuit(values[i]));
        suits[i] = static_cast<std::uint8_t>(s >= 0 && s < kSuits ? s : kSuits);
        // Each suit is counted one place up, so that the running sum below turns start[s] into the
        // first slot of suit s. For suits 1, 0, 1, 0 the counts start[1] = 2 and start[2] = 2
        // become starts 0 for suit 0 and 2 for suit 1.
        if (suits[i] < kSuits) ++start[suits[i] + 1], ++counted;
    }
    for (int s = 0; s < kSuits; ++s) start[s + 1] += start[s];
    // Taking the next free slot of its suit for each value keeps equal suits in record order. The
    // suits 1, 0, 1, 0 give order 1, 3, 0, 2.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (suits[i] < kSuits) order[start[suits[i]]++] = i;

    const std::vector<std::string>* faces = Animator ? Animator->FrontSprites() : nullptr;
    // The two counts can differ: bad bytes take no slot, and the hand stays short when no animator
    // could add cards.
    const std::size_t n = std::min(counted, DisplayingCards.size());
    for (std::size_t pos = 0; pos < n; ++pos) {
        Card* c = DisplayingCards[pos].get();
        if (!c) continue;
        const std::uint8_t v = values[order[pos]];
        const int depth = static_cast<int>(pos);
        // v is checked against the sprite list before it is used as an index into it.
        if (faces && v < faces->size() && c->ShowsFace(v, (*faces)[v], depth)) continue;
        if (Animator) Animator->SetFaceUp(c, v, true);
        c->SetDisplayingOrder(depth);
    }
    // Cards no value reached keep their place in the order too.
    for (std::size_t i = n; i < DisplayingCards.size(); ++i)
        if (Card* c = DisplayingCards[i].get()) c->SetDisplayingOrder(static_cast<int>(i));
}

void CardPlayer::HideCardValues() {
    if (!Animator) return;
    // Most cards already show their back: checked here, against the back looked up once.
    const std::string& back = Animator->BackSpriteRef();
    for (auto& ref : DisplayingCards)
        if (Card* c = ref.get(); c && !c->ShowsBack(back)) Animator->SetFaceDown(c, false);
}

bool CardPlayer::PlayThisCard(std::uint8_t v, const std::string& sound, bool fat) {
    // Must come first: the search below reads each entry without a null test.
    PruneDestroyed();
    auto it = DisplayingCards.end();
    if (IsLocal) {
        it = std::find_if(DisplayingCards.begin(), DisplayingCards.end(),
                          [v](const engine::Ref<Card>& c) { return c->card_value == v; });
    } else if (!DisplayingCards.empty()) {
        // Another player's hand need not hold the real values, so its last card stands for the
        // played one and takes the value now.
        it = DisplayingCards.end() - 1;
        (*it)->SetCardValue(v);
    }
    if (it == DisplayingCards.end() || !Animator) {
        UpdatePlayedCard(v);
        return false;
    }
    // The pointer is taken before the erase, which invalidates the iterator.
    Card* card = it->get();
    SetTag(card, CardTag::PlayedCard);
    PlayedCard = card;
    DisplayingCards.erase(it);
    const engine::Vec2 to = Animator->MyPlayingPosition(index);
    if (fat)
        Animator->AddEaseOutCardAnimation(card, to, {.waits = true, .endsStep = true, .sound = sound,
            .before = Animator->FaceUpFunc()});
    else
        Animator->AddCardAnimation(card, to, {.waits = true, .endsStep = true, .sound = sound,
            .before = Animator->FaceUpFunc()});
    // Lowered just on this path; the fallback above leaves the count alone.
    --NumberOfDisplayingCards;
    return true;
}

// Sends a card that did not come through PlayThisCard to the play spot, without touching the hand
// or its count. The result is true even for a null card.
bool CardPlayer::PlayMissedCard(Card* card, std::uint8_t v) {
    if (!card) return true;
    card->SetCardValue(v);
    card->Owner = this;
    SetTag(card, CardTag::PlayedCard);
    PlayedCard = card;
    if (Animator)
        Animator->AddCardAnimation(card, Animator->MyPlayingPosition(index), {.before = Animator->FaceUpFunc()});
    return true;
}

// Brings the play spot in line with v. An empty spot gets a new card from the centre, a card with
// another value is given v and moved again, and a matching card is left alone. NO_CARD clears the
// spot.
void CardPlayer::UpdatePlayedCard(std::uint8_t v) {
    Card* played = PlayedCard.get();
    if (v != kNoCard) {
        if (!played) {
            if (!Animator) return;
            engine::Debug::Log("Played Card (" + Card::GetDescription(v) + ") has been missed so play it");
            const engine::Vec2 centre = CardAnimator::AnchorPosition(index >= 0 && index < 4 ? Animator->CardCenterPositions[index] : nullptr);
            PlayMissedCard(Animator->NewCard(centre, rotation(), 0), v);
        } else if (played->card_value != v) {
            engine::Debug::Log("Played Card different " + played->Description() + " != " + Card::GetDescription(v) + " " +
                      played->gameObject()->name);
            PlayMissedCard(played, v);
        }
        return;
    }
    if (played) {
        // The card is hidden, not destroyed as in ResetPlayerCards.
        played->gameObject()->SetActive(false);
        PlayedCard.reset();
    }
}

void CardPlayer::ShowAllCards(const std::vector<std::uint8_t>& values) {
    SyncDisplayingCards(static_cast<int>(values.size()));
    // Restarts the slot numbers that NextCardPositionSkip counts up, once per card placed.
    NumberOfDisplayingCards = 0;
    if (!Animator) return;
    AnimationFunc reveal;
    // The callback holds this seat's address, so the seat must outlive the queued moves.
    reveal.Add([this](Card* c) { ShowAllCardsPost(c); });
    for (std::size_t i = 0; i < DisplayingCards.size() && i < values.size(); ++i) {
        Card* c = DisplayingCards[i].get();
        if (!c) continue;
        // The value is stored now because ShowAllCardsPost reads it from the card when the move
        // starts. Values are used in the order given, not sorted by suit.
        c->SetCardValue(values[i]);
        SetTag(c, CardTag::Pile);
        Animator->AddCardAnimation(c, NextCardPositionSkip(), {.speed = Constants::CARD_SPEED_MEDIUM,
            .before = reveal});
    }
}

void CardPlayer::ShowAllCardsPost(Card* card) {
    if (!card || !Animator) return;
    Animator->SetFaceUp(card, card->card_value, false);
    for (std::size_t i = 0; i < DisplayingCards.size(); ++i)
        if (Card* c = DisplayingCards[i].get()) c->SetDisplayingOrder(static_cast<int>(i));
}

std::string CardPlayer::ToString() const { return PlayerName + " [" + std::to_string(PlayerId) + "]"; }
