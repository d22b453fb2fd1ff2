// The card animator's table sequences: deals, the widow, discards, trick marking and collection,
// the end-of-hand sweep and the last-trick view.
#include <algorithm>

#include "core/animation/CardAnimator.h"
#include "core/animation/CardObjectsVisit.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/seats/CardPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"

namespace {

// Rounds of the deal: each seat gets one card per round, so this is also the hand size.
constexpr int kRounds = Constants::SHELEM_INITIAL_CARDS;
constexpr int kSeats = Constants::NUMBER_OF_PLAYERS;

void SetTag(Card* c, const char* tag) {
    if (c && c->gameObject()) c->gameObject()->tag = tag;
}

// A list shorter than the table yields null for the seats past its end, so callers must check the
// result before using it.
CardPlayer* SeatAt(const CardAnimator::Players& players, std::size_t i) {
    return i < players.size() ? players[i] : nullptr;
}

// The point the deck flies in from, on the dealer's side of the table; seat 1, for instance, gives
// {10, 0}. A null dealer or an index outside 0 to 3 gives the centre.
engine::Vec2 DeckOrigin(const CardPlayer* dealer) {
    if (!dealer) return {0, 0};
    switch (dealer->index) {
        case 0: return {0, -5};
        case 1: return {10, 0};
        case 2: return {0, 5};
        case 3: return {-10, 0};
        default: return {0, 0};
    }
}

// Matches by object identity, not by card value, and drops every entry that refers to the card.
// The player must not be null.
void RemoveFromHand(CardPlayer* player, Card* card) {
    std::erase_if(player->DisplayingCards, [card](const engine::Ref<Card>& r) { return r.get() == card; });
}

}  // namespace

// ---------------------------------------------------------------- deals

engine::Routine CardAnimator::DealCardsCoroutine(Players players, CardPlayer* dealer) {
    for (CardPlayer* p : players)
        if (p) p->ResetPlayerCards();
    // The loops below take Cards[k] for the k-th new card, which holds only if Cards is empty at
    // this point.
    ClearAllCardsForReuse();

    const int n = DeckSize();
    const engine::Vec2 origin = DeckOrigin(dealer);
    // The last argument runs down from n for the first card to 1 for the last.
    for (int k = 0; k < n; ++k) Cards.emplace_back(NewCard(origin, engine::Quat::Identity(), n - k));

    for (int r = 0; r < kRounds; ++r)
        for (int j = 0; j < kSeats; ++j) {
            // Cards go round the table one at a time: with four seats, round 2 and seat 1 give
            // card 2 * 4 + 1 = 9. The sending loop further down uses the same formula, so each
            // card flies to the seat it was assigned to here.
            const int k = r * kSeats + j;
            CardPlayer* seat = SeatAt(players, j);
            // Covers a deck too small for all rounds. The cards of an absent seat are skipped, not
            // passed on to the next seat, and stay in the deck.
            if (k >= n || !seat) continue;
            // Hands are filled before the first wait, so the game state is complete while the
            // cards still have to fly. The cards also stay in Cards until RemoveUsedCardsfromDeck,
            // because the fan and the copy of the deck need them there.
            seat->AssignCardToPlayer(Cards[k].get());
            CardsToRemoveFromDeck.push_back(Cards[k]);
        }

    // Spreads the deck into a fan: each card lies one offset further along x, starting at -5, and
    // is turned 3 degrees less than the one before, so card 10 stands at 130 - 30 = 100 degrees.
    for (int k = 0; k < n; ++k) {
        MoveAndRotateZTo(Cards[k]->gameObject(), {Constants::DECK_CARD_POSITION_OFFSET * k - 5, 0, 0}, 130.0f - 3 * k,
                         0.5f, ui::EaseType::StrongOut);
    }

    // As long as the fan's own motion, so dealing starts from the finished fan.
    co_await engine::WaitForSeconds(0.5);
    PlaySound("Deal");

    // The deck is kept by value: a table may clear the cards while this routine waits.
    std::vector<engine::Ref<Card>> deck = Cards;
    for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < kSeats; ++i) {
            const int k = r * kSeats + i;
            if (k < static_cast<int>(deck.size()) && deck[k])
                SendCardToPlayer(SeatAt(players, i), deck[k].get(), r, Constants::CARD_SPEED_SLOW, false);
            // The pause is taken for skipped cards as well, so the rhythm of the deal does not
            // depend on absent seats.
            co_await engine::WaitForSeconds(0.02);
        }

    // Dealt cards must leave the deck before the gathering below, which would otherwise pull them
    // out of the hands. What is left, the widow, slides together at StartPosition.
    RemoveUsedCardsfromDeck();
    const engine::Vec2 rest = AnchorPosition(StartPosition);
    for (Card* c : LiveCards())
        ui::Tweener::Move(c->gameObject(), {rest.x, rest.y, 0}, Constants::CARD_SPEED_MEDIUM)
            .SetEase(ui::EaseType::StrongInOut);
    StopSound("Deal");
}

// Reaches the dealt table without a coroutine: the hands are placed at once, and only the leftover
// cards are tweened.
void CardAnimator::NoAnimationDealCard(Players players) {
    ClearAllCards();
    const int n = DeckSize();
    const engine::Vec2 start = AnchorPosition(StartPosition);
    for (int k = 0; k < n; ++k) {
        Card* c = NewCard({start.x + Constants::DECK_CARD_POSITION_OFFSET * k, start.y},
                          engine::Quat::Euler({0, 0, 130.0f - 3 * k}), n - k);
        Cards.emplace_back(c);
    }
    int next = 0;
    for (int j = 0; j < kSeats; ++j) {
        CardPlayer* seat = SeatAt(players, j);
        if (!seat) continue;
        // Each seat takes a run of consecutive cards, unlike the animated deal. next moves only
        // when a card is handed out, so an absent seat's share goes to the seat after it, and the
        // run stops early when the deck ends.
        for (int r = 0; r < kRounds && next < n; ++r, ++next) {
            seat->AssignCardToPlayer(Cards[next].get());
            CardsToRemoveFromDeck.push_back(Cards[next]);
        }
        // Placing waits until the seat has its whole hand, so each card is put down by its final
        // index in DisplayingCards, not by the order it was dealt in.
        for (std::size_t i = 0; i < seat->DisplayingCards.size(); ++i) {
            Card* c = seat->DisplayingCards[i].get();
            if (!c) continue;
            const engine::Vec2 p = CardPosition(seat, static_cast<int>(i), 0);
            c->transform().SetPosition({p.x, p.y, 0});
            c->transform().SetRotation(seat->rotation());
        }
    }
    RemoveUsedCardsfromDeck();
    for (Card* c : LiveCards())
        ui::Tweener::Move(c->gameObject(), {start.x, start.y, 0}, Constants::CARD_SPEED_MEDIUM)
            .SetEase(ui::EaseType::StrongInOut);
}

void CardAnimator::SendCardToPlayer(CardPlayer* player, Card* card, int index, float speed, bool invoke_state) {
    if (!player || !card) return;
    const engine::Vec2 to = CardPosition(player, index, 0);
    // Seat 0 passes no rotation and leaves that option at its default; the other seats turn the
    // card to their own rotation as it flies.
    if (player->index == 0)
        AddEaseOutCardAnimation(card, to, {.speed = speed, .endsStep = invoke_state});
    else
        AddEaseOutCardAnimation(card, to, {.rotation = player->rotation(), .speed = speed, .endsStep = invoke_state});
}

// ---------------------------------------------------------------- widow and discards

void CardAnimator::DrawWidowCards(CardPlayer* player) {
    if (!player) return;
    for (Card* c : LiveCards()) player->AssignCardToPlayer(c);
    // The cards now belong to the hand. Left in Cards, they would count as table cards, and
    // DiscardCards would destroy those the player does not choose.
    Cards.clear();
    RepositionCards(player, true, Constants::CARD_SPEED_SLOW, 0);
}

void CardAnimator::DrawWidowCardsForLeader(CardPlayer* player, const std::vector<std::uint8_t>& values) {
    if (!player) return;
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) joined += (i ? ", " : "") + std::to_string(values[i]);
    engine::Debug::Log("WidowCards: " + joined);

    std::vector<Card*> widow = LiveCards();
    if (widow.size() != values.size()) {
        engine::Debug::LogWarning("We have different number of Displaying cards (" + std::to_string(widow.size()) +
                                  ") and Widow Cards (" + std::to_string(values.size()) + ")");
        // The min keeps the unsigned subtraction from wrapping: 4 values and 2 cards give 4 - 2 =
        // 2 new cards, while 1 value and 4 cards give 1 - 1 = 0. Afterwards widow has at least one
        // card for each value, which the next loop relies on.
        for (int missing = static_cast<int>(values.size() - std::min(values.size(), widow.size())); missing > 0;
             --missing) {
            Card* c = NewCard({0, 0}, engine::Quat::Identity(), missing);
            Cards.emplace_back(c);
            widow.push_back(c);
        }
    }
    // Counts down from the last value to the first; testing before the decrement keeps the
    // unsigned index from passing below zero and makes an empty list a no-op.
    for (std::size_t i = values.size(); i-- > 0;) {
        Card* c = widow[i];
        SetFaceUp(c, values[i], true);
        // The place is looked up anew for each card, after the previous ones have gone in, so it
        // takes them into account.
        player->AssignCardToPlayerAtIndex(player->FindCardPlace(values[i]), c);
    }
    Cards.clear();
}

void CardAnimator::DiscardCards(CardPlayer* player, const std::vector<Card*>& cards) {
    if (!player) return;
    // Table cards the player did not keep for the discard are destroyed; the chosen ones then
    // become the new contents of Cards.
    for (Card* c : LiveCards())
        if (std::find(cards.begin(), cards.end(), c) == cards.end()) engine::GameObject::Destroy(c->gameObject());
    Cards.clear();
    const engine::Vec2 to = AnchorAt(WinPositions, player->index);
    bool first = true;
    for (Card* c : cards) {
        if (!c) continue;
        c->OnHighlight(false);
        SetTag(c, CardTag::Discard);
        // Only the first card that is not null carries the sound, so a discard of several cards
        // plays it once.
        const std::string sound = first ? "DrawCards" : "";
        first = false;
        if (player->index == 0)
            AddEaseOutCardAnimation(c, to, {.speed = Constants::CARD_SPEED_SLOW, .scaleDown = true, .sound = sound,
                .before = Func(&CardAnimator::DiscardPostOpr)});
        else
            AddEaseOutCardAnimation(c, to, {.rotation = player->rotation(), .speed = Constants::CARD_SPEED_SLOW,
                .scaleDown = true, .sound = sound, .before = Func(&CardAnimator::DiscardPostOpr)});
        Cards.emplace_back(c);
        RemoveFromHand(player, c);
    }
    // Runs after all removals, so the remaining hand closes its gaps in one move.
    RepositionCards(player, true, Constants::CARD_SPEED_SLOW, 0);
}

void CardAnimator::DiscardCards(CardPlayer* player, const std::vector<std::uint8_t>& values) {
    std::vector<Card*> chosen;
    // Translates values to objects, in the order of CardObjects and not of values. A value without
    // a matching object is silently ignored.
    for (Card* c : CardObjects())
        if (std::find(values.begin(), values.end(), c->card_value) != values.end()) chosen.push_back(c);
    DiscardCards(player, chosen);
}

// ---------------------------------------------------------------- tricks

void CardAnimator::SetTagForLastHandCards(CardPlayer* winner) {
    // Must come before the retagging: it finds its cards by the LastHand tag, which afterwards
    // belongs to the trick just played.
    HideLastTrick();
    // One scan: each card is retagged from the tag it had, so no played card is taken for one of
    // the last trick.
    VisitCards([winner](Card* c, engine::GameObject& go) {
        if (CardTag::Is(go, CardTag::LastHand)) {
            // The older trick drops behind and joins a pile by its owner's side: seats 0 and 2
            // share Pile0, seats 1 and 3 share Pile1, and cards without an owner go to Pile.
            c->SetDisplayingOrder(-2);
            if (!c->Owner) go.tag = CardTag::Pile;
            else go.tag = c->Owner->index % 2 == 0 ? CardTag::Pile0 : CardTag::Pile1;
        } else if (CardTag::Is(go, CardTag::PlayedCard)) {
            // CleanPlayedCards reads this owner to decide where the card flies; with a null winner
            // it hides the card instead.
            c->Owner = winner;
            go.tag = CardTag::LastHand;
        }
    });
}

// Collects the cards tagged LastHand, so SetTagForLastHandCards has to run first for the trick
// just played. Capturing first by reference works because the visit is over before the routine
// waits.
engine::Routine CardAnimator::CleanPlayedCards() {
    bool first = true;
    VisitCards([this, &first](Card* c, engine::GameObject& go) {
        if (CardTag::Is(go, CardTag::LastHand)) {
            if (c->Owner) StoreCardForPlayer(c, c->Owner->index, first);
            else go.SetActive(false);
            first = false;
        } else if (CardTag::Is(go, CardTag::Pile) && go.transform().localScale().x == 1.5f) {
            // An ownerless pile card is hidden only while its x scale is exactly 1.5.
            go.SetActive(false);
        }
    });
    // Outlasts the 0.9 s delay of the first card by 0.6 s before the routine ends.
    co_await engine::WaitForSeconds(1.5);
}

void CardAnimator::StoreCardForPlayer(Card* card, int player, bool first) {
    if (!card) return;
    const engine::Vec2 to = AnchorAt(WinPositions, player);
    // The first card alone carries the delay and StoreCardsPostOpr; the others have no delay of
    // their own and end with FaceDownFunc.
    const float delay = first ? 0.9f : 0;
    AnimationFunc post = first ? Func(&CardAnimator::StoreCardsPostOpr) : FaceDownFunc();
    if (player == 0)
        AddEaseInCardAnimation(card, to, {.delay = delay, .scaleDown = true,
            .before = Func(&CardAnimator::SetOrderLastHand), .after = std::move(post)});
    else
        AddEaseInCardAnimation(card, to, {.rotation = CardPlayer::rotation(player), .delay = delay, .scaleDown = true,
            .before = Func(&CardAnimator::SetOrderLastHand), .after = std::move(post)});
}

void CardAnimator::StoreOtherCards(const std::vector<Card*>& cards, int player, float delay) {
    const engine::Vec2 to = AnchorAt(WinPositions, player);
    bool first = true;
    for (Card* c : cards) {
        if (!c) continue;
        // The delay goes to the first card that is not null, so null entries at the front do not
        // swallow it.
        const float d = first ? delay : 0;
        first = false;
        if (player == 0)
            AddEaseInCardAnimation(c, to, {.delay = d, .scaleDown = true, .face = CardFace::Down});
        else
            AddEaseInCardAnimation(c, to, {.rotation = CardPlayer::rotation(player), .delay = d, .scaleDown = true,
                .face = CardFace::Down});
    }
}

// ---------------------------------------------------------------- last-trick view

void CardAnimator::RevealLastTrick(const std::vector<std::uint8_t>& last_trick, int winner) {
    engine::Debug::Log("RevealLastTrick");
    if (DimBackground) DimBackground->SetActive(true);
    // HideLastTrick needs this seat to know where to send the cards back to.
    LastTrickWinner = winner;

    // Each non-empty slot takes the next "LastHand" object, or a new one when they run out. An
    // empty slot takes none, so the objects never fall behind the slots and none is duplicated.
    std::vector<Card*> objects = CardObjectsWithTag(CardTag::LastHand);
    std::size_t next = 0;
    for (int s = 0; s < kSeats; ++s) {
        // A list shorter than the table counts as having empty slots at its end. With cards only
        // in slots 0, 2 and 3, those slots take objects 0, 1 and 2, yet each lands at its own
        // slot's play position.
        const std::uint8_t v = s < static_cast<int>(last_trick.size()) ? last_trick[s] : Constants::NO_CARD;
        if (v == Constants::NO_CARD) continue;
        Card* c = nullptr;
        if (next < objects.size()) {
            c = objects[next++];
        } else {
            c = NewCard({0, 0}, engine::Quat::Identity(), 0);
            // The tag lets HideLastTrick find the new card and take it away with the others.
            SetTag(c, CardTag::LastHand);
        }
        c->SetSortingLayer("LastCardTrick");
        SetFaceUp(c, v, false);
        // The object may have been switched off earlier, by CleanPlayedCards or as a surplus card
        // of a previous view.
        c->gameObject()->SetActive(true);
        engine::GameObject* go = c->gameObject();
        const engine::Vec2 to = AnchorAt(PlayPositions, s);
        ui::Tweener::Move(go, {to.x, to.y, 0}, Constants::CARD_SPEED_FAST).SetEase(ui::EaseType::StrongOut);
        RotateZTo(go, 0, Constants::CARD_SPEED_FAST);
        ui::Tweener::Scale(go, ScaleUpVector, Constants::CARD_SPEED_FAST).SetEase(ui::EaseType::StrongOut);
    }
    // Objects beyond the trick's cards stay out of the view.
    for (; next < objects.size(); ++next) objects[next]->gameObject()->SetActive(false);
}

void CardAnimator::HideLastTrick() {
    engine::Debug::Log("HideLastTrick");
    if (DimBackground) DimBackground->SetActive(false);
    // 255 means no trick is on view. The check lets SetTagForLastHandCards call this for every
    // trick, and a second call in a row moves nothing; the background is undimmed either way.
    if (LastTrickWinner == 255) return;
    const engine::Vec2 to = AnchorAt(WinPositions, LastTrickWinner);
    const float angle = engine::NormalizeAngle(CardPlayer::RotationDegrees(LastTrickWinner));
    for (Card* c : CardObjectsWithTag(CardTag::LastHand)) {
        c->SetSortingLayer("Card");
        SetFaceDown(c, false);
        engine::GameObject* go = c->gameObject();
        ui::Tweener::Move(go, {to.x, to.y, 0}, Constants::CARD_SPEED_FAST).SetEase(ui::EaseType::StrongOut);
        RotateZTo(go, angle, Constants::CARD_SPEED_FAST);
        ui::Tweener::Scale(go, ScaleDownVector, Constants::CARD_SPEED_FAST).SetEase(ui::EaseType::StrongOut);
    }
    LastTrickWinner = 255;
}

void CardAnimator::HideLastTrickWithID(int winner) {
    // Naming the winner here gets past the 255 check, so the last trick is sent to that seat even
    // if it was never revealed.
    LastTrickWinner = winner;
    HideLastTrick();
}

engine::Routine CardAnimator::ShakeAnimation(int player) {
    co_await engine::WaitForSeconds(0.3);
    // Checked after the wait, so the icon is looked up as it is when the effect starts. A seat out
    // of range only costs the 0.3 s.
    if (player >= 0 && player < kSeats && PlayerIcons[player])
        ui::Tweener::Scale(PlayerIcons[player], PunchVector, 0.5f).SetEase(ui::EaseType::Wobble);
}

// ---------------------------------------------------------------- Hokm operations (empty here)

void CardAnimator::SyncWonTricks(int, int, bool) {}

// Waits a single frame and deals nothing; the co_await is also what makes the body a coroutine.
engine::Routine CardAnimator::DealRestOfCardsCoroutine(Players, std::vector<std::uint8_t>, bool) {
    co_await engine::NextFrame();
}

engine::Routine CardAnimator::DetermineHakemCoroutine(Players, std::vector<std::uint8_t>) {
    co_await engine::NextFrame();
}

void CardAnimator::EarnCardsForPoint(float, int, bool) {}

// Unlike the overload without a parameter, this one leaves the cards untouched and ends after one
// frame.
engine::Routine CardAnimator::CleanPlayedCards(int) { co_await engine::NextFrame(); }
