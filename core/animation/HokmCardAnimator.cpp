/*
 * Runs the card motion of a Hokm round as coroutines that start or queue moves and pause between
 * them. Cards and widgets may go during a pause, so they are held by Ref and asked for again
 * afterwards. The first deal hands out the opening cards and fans the rest, and the second deal
 * takes the live cards, tops them up and empties the list. CleanPlayedCards records the trick's
 * score, from which HideLastTrick later finds the pile spot. Scoring puts the last trick away
 * first, then flies the pile to the score box, where the first card to land starts the count.
 */
#include "core/animation/HokmCardAnimator.h"

#include <charconv>
#include <sstream>

#include "core/animation/CardObjectsVisit.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/seats/CardPlayer.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Text.h"

namespace {

constexpr int kSeats = Constants::NUMBER_OF_PLAYERS;
constexpr int kFirstCards = Constants::HOKM_INITIAL_CARDS;
constexpr int kRestCards = Constants::HOKM_EIGHT_CARDS;
// What the first deal leaves in the middle: 52 cards less five for each of four seats.
// DealRestOfCardsCoroutine deals only when it has exactly this many.
constexpr int kMiddleCards = Constants::TOTAL_NUMBER_OF_CARDS - kSeats * kFirstCards;  // 32

CardPlayer* SeatAt(const CardAnimator::Players& players, std::size_t i) {
    return i < players.size() ? players[i] : nullptr;
}

// A stream drops trailing zeros, so 5 prints as "5" and 5.5 as "5.5", where std::to_string would
// give "5.000000".
std::string FormatScore(float score) {
    std::ostringstream out;
    out << score;
    return out.str();
}

}  // namespace

const char* HokmCardAnimator::BackgroundKey() const { return Keys::BackGroundChoiceHokm; }

// Side 0 grows to the right and side 1 upwards, one unit a trick. With the default origins, the
// third trick of side 0 lies at (-1, -4) and that of side 1 at (9, 0).
engine::Vec2 HokmCardAnimator::PileSpot(int side, int trick_count) const {
    const float k = static_cast<float>(trick_count);
    if (side == 0) return {CardPositionTeam1.x + k, CardPositionTeam1.y};
    return {CardPositionTeam2.x, CardPositionTeam2.y + k};
}

// ---------------------------------------------------------------- hakem

engine::Routine HokmCardAnimator::DetermineHakemCoroutine(Players players, std::vector<std::uint8_t> values) {
    const int n = DeckSize();
    for (int k = 0; k < n; ++k) Cards.emplace_back(NewCard({0, 0}, engine::Quat::Identity(), k));
    // The loops below pause between cards, so they walk a copy of the references: a change to
    // Cards meanwhile can't shift the indexes, and a card that has gone reads as null.
    std::vector<engine::Ref<Card>> deck = Cards;

    for (int k = 0; k < n && k < static_cast<int>(deck.size()); ++k) {
        if (Card* c = deck[k].get()) {
            MoveAndRotateZTo(c->gameObject(), {Constants::DECK_CARD_POSITION_OFFSET * k - 5, -8, 0}, 130.0f - 3 * k,
                             0.5f, ui::EaseType::StrongInOut, ui::EaseType::StrongOut);
        }
        co_await engine::WaitForSeconds(0.01);
    }
    co_await engine::WaitForSeconds(1);

    // The face-up deal starts at the screen index of the player whose PlayerId is 0, or at index 0
    // when no such player is seated.
    int j = 0;
    for (CardPlayer* p : players)
        if (p && p->PlayerId == 0) j = p->index;

    for (std::size_t i = 0; i < values.size() && i < deck.size(); ++i) {
        const std::uint8_t v = values[i];
        if (Card* c = deck[i].get()) {
            SetFaceUp(c, v, false);
            AddCardAnimation(c, MyPlayingPosition(j), {.speed = 0.5f});
        }
        // The next card goes one screen index further, back to 0 after the last seat. Starting at
        // 2, the cards go to 2, 3, 0, 1 and so on.
        j = (j + 1) % kSeats;
        co_await engine::WaitForSeconds(0.15);
        const bool ace = Card::IsCardValue(v) && Card::GetRank(v) == Ranks::Ace;
        PlaySound(ace ? "PowerUp" : "CardFlip");
        // The first ace ends the deal, after its sound. Without one the loop runs until the values
        // or the deck give out.
        if (ace) break;
    }

    co_await engine::WaitForSeconds(2);
    engine::Debug::Log("DetermineHakemCoroutineFinish");
}

// ---------------------------------------------------------------- deals

engine::Routine HokmCardAnimator::DealCardsCoroutine(Players players, CardPlayer*) {
    for (CardPlayer* p : players)
        if (p) p->ResetPlayerCards();
    // The hands are reset and the old cards cleared before NewCard is called, so the deck built
    // below starts from an empty table.
    ClearAllCardsForReuse();
    engine::Debug::Log("RoundStartDealCards");

    const int n = DeckSize();
    for (int k = 0; k < n; ++k) Cards.emplace_back(NewCard({0, 0}, engine::Quat::Identity(), k));
    for (int r = 0; r < kFirstCards; ++r)
        for (int j = 0; j < kSeats; ++j) {
            // Cards go round the table one at a time: seat 1 gets cards 1, 5, 9, 13 and 17 of the
            // deck. An empty seat's cards are skipped and stay in the middle.
            const int k = r * kSeats + j;
            CardPlayer* seat = SeatAt(players, j);
            if (k >= n || !seat) continue;
            seat->AssignCardToPlayer(Cards[k].get());
            // Dealt cards are only noted here and taken out of Cards after the loops, because
            // removing them now would shift the index k of the cards still to deal.
            CardsToRemoveFromDeck.push_back(Cards[k]);
        }
    RemoveUsedCardsfromDeck();

    engine::Debug::Log("Distribute the initial 5 cards");
    for (int r = 0; r < kFirstCards; ++r)
        for (int j = 0; j < kSeats; ++j) {
            CardPlayer* seat = SeatAt(players, j);
            if (seat && r < static_cast<int>(seat->DisplayingCards.size()))
                SendHokmInitialCardToPlayer(seat, seat->DisplayingCards[r].get(), r, Constants::CARD_SPEED_SLOW, false);
        }

    engine::Debug::Log("Move Middle cards");
    const int m = n - kSeats * kFirstCards;
    // The fan is centred on the table: with 32 cards x runs from -1.6 to 1.5 in steps of 0.1, and
    // the turn from 48 down to -45 degrees in steps of 3.
    const float x0 = -static_cast<float>(m / 2) * 0.1f;
    const float z0 = static_cast<float>(m / 2) * 3;
    std::vector<engine::Ref<Card>> middle = Cards;
    for (int k = 0; k < m && k < static_cast<int>(middle.size()); ++k) {
        if (Card* c = middle[k].get()) {
            MoveAndRotateZTo(c->gameObject(), {x0 + 0.1f * k, 0, 0}, z0 - 3 * k, 1.5f, ui::EaseType::StrongInOut,
                             ui::EaseType::StrongOut);
        }
        co_await engine::WaitForSeconds(0.01);
    }
}

void HokmCardAnimator::SendHokmInitialCardToPlayer(CardPlayer* player, Card* card, int index, float speed,
                                                   bool invoke_state) {
    if (!player || !card) return;
    // The bottom seat's move leaves the rotation empty, which means upright; the other seats'
    // cards take the seat's own turn. Only a local bottom player gets the 3.1 passed to
    // CardPosition.
    if (player->index == 0) {
        const engine::Vec2 to = CardPosition(player, index, player->IsLocal ? 3.1f : 0);
        AddEaseOutCardAnimation(card, to, {.speed = speed, .endsStep = invoke_state});
    } else {
        AddEaseOutCardAnimation(card, CardPosition(player, index, 0), {.rotation = player->rotation(), .speed = speed,
            .endsStep = invoke_state});
    }
}

engine::Routine HokmCardAnimator::DealRestOfCardsCoroutine(Players players, std::vector<std::uint8_t> values,
                                                           bool spectator) {
    std::vector<Card*> middle = LiveCards();
    engine::Debug::Log("DealRestOfCardsCoroutine " + std::to_string(middle.size()) + " " +
                       std::to_string(values.size()));
    // Missing middle cards are made up with new ones, as when this runs without the first deal's
    // cards on the table. Surplus cards are not dropped, and then the deal below is skipped.
    for (int order = 0; static_cast<int>(middle.size()) < kMiddleCards; ++order) {
        Card* c = NewCard({0, 0}, engine::Quat::Identity(), order);
        Cards.emplace_back(c);
        middle.push_back(c);
    }

    CardPlayer* bottom = SeatAt(players, 0);
    if (static_cast<int>(middle.size()) == kMiddleCards) {
        for (int r = 0; r < kRestCards; ++r)
            for (int j = 0; j < kSeats; ++j) {
                // The same round-the-table order as the first deal: the last index is 7 * 4 + 3 =
                // 31, which is why the exact count is checked first.
                Card* o = middle[r * kSeats + j];
                CardPlayer* seat = SeatAt(players, j);
                if (!seat) continue;
                if (j == 0 && seat->IsLocal && !spectator && r < static_cast<int>(values.size())) {
                    SetFaceUp(o, values[r], false);
                    // The local player's card is turned up and put at the place found for its
                    // value, so the hand stays in order. Other seats, and all seats for a
                    // spectator, get their cards without a value.
                    seat->AssignCardToPlayerAtIndex(seat->FindCardPlace(values[r]), o);
                } else {
                    seat->AssignCardToPlayer(o);
                }
            }
        PlaySound("Deal");
        std::vector<engine::Ref<Card>> dealt(middle.begin(), middle.end());
        // Seat 0 is left out here, as RepositionCards moves its whole hand at once after the loop,
        // including the cards that the insertions have shifted.
        for (int r = 0; r < kRestCards; ++r)
            for (int j = 1; j < kSeats; ++j) {
                Card* c = dealt[r * kSeats + j].get();
                // A card that no longer has the in-hand tag, for instance because it was played
                // during the pauses, must not be pulled back into the hand.
                if (!c || c->gameObject()->tag != CardTag::NotPlayed) continue;
                co_await engine::WaitForSeconds(0.03);
                // The card may have been destroyed during the wait, so the reference is tested
                // again before the raw pointer is used.
                if (dealt[r * kSeats + j])
                    SendCardToPlayer(SeatAt(players, j), c, r + kFirstCards, Constants::CARD_SPEED_SLOW, false);
            }
        RepositionCards(bottom, true, Constants::CARD_SPEED_SLOW, 0);
    } else if (!spectator && bottom) {
        bottom->ShowPlayerCards(values);
    }

    // The middle is dealt by now, so the list lets go of its cards before the leftovers are
    // cleaned up.
    Cards.clear();
    CleanNotPlayedCards();
    StopSound("Deal");
    co_await engine::WaitForSeconds(1.8);
}

// ---------------------------------------------------------------- tricks and piles

engine::Routine HokmCardAnimator::CleanPlayedCards(int score) {
    LastTrickScore = score;
    bool first = true;
    // VisitCards compacts the animator's list during the scan and cuts its end off afterwards, so
    // the visitor must not add cards to that list. Cards without an owner have no pile to go to
    // and are just hidden.
    VisitCards([this, score, &first](Card* c, engine::GameObject& go) {
        if (!CardTag::Is(go, CardTag::LastHand)) return;
        if (c->Owner) StoreCardForPlayer(c, c->Owner->index, score, first ? 0.9f : 0);
        else go.SetActive(false);
        first = false;
    });
    co_await engine::WaitForSeconds(1.3);
}

void HokmCardAnimator::StoreCardForPlayer(Card* card, int player, int score, float delay) {
    if (!card) return;
    // Adding 2 before the second remainder keeps the side at 0 or 1 for negative input too: -1
    // gives 1, and 3 gives 1.
    const int side = ((player % 2) + 2) % 2;
    const engine::Vec2 to = PileSpot(side, score);
    if (side == 0)
        AddEaseInCardAnimation(card, to, {.delay = delay, .scaleDown = true, .face = CardFace::Down,
            .before = Func(&CardAnimator::SetOrderLastHand)});
    else
        AddEaseInCardAnimation(card, to, {.rotation = engine::Quat::Euler({0, 0, PileAngle(1)}), .delay = delay,
            .scaleDown = true, .face = CardFace::Down, .before = Func(&CardAnimator::SetOrderLastHand)});
}

void HokmCardAnimator::HideLastTrick() {
    if (DimBackground) DimBackground->SetActive(false);
    // 255 means that no trick is waiting to be put away. It is set again at the end, so a second
    // call only switches the dimmed background off.
    if (LastTrickWinner == 255) return;
    const int side = ((LastTrickWinner % 2) + 2) % 2;
    // The spot comes from the score stored by the latest CleanPlayedCards, so the cards land on
    // the same spot as that trick.
    const engine::Vec2 to = PileSpot(side, LastTrickScore);
    for (Card* c : CardObjectsWithTag(CardTag::LastHand)) {
        c->SetSortingLayer("Card");
        SetFaceDown(c, false);
        engine::GameObject* go = c->gameObject();
        ui::Tweener::Move(go, {to.x, to.y, 0}, Constants::CARD_SPEED_FAST).SetEase(ui::EaseType::StrongInOut);
        RotateZTo(go, PileAngle(side), Constants::CARD_SPEED_FAST);
        ui::Tweener::Scale(go, ScaleDownVector, Constants::CARD_SPEED_FAST).SetEase(ui::EaseType::StrongOut);
    }
    LastTrickWinner = 255;
}

void HokmCardAnimator::SyncWonTricks(int us, int them, bool winner) {
    for (Card* c : CardObjectsWithTag(CardTag::Pile)) c->gameObject()->SetActive(false);
    auto lay = [this](int side, int k, const char* tag) {
        Card* c = NewCard(PileSpot(side, k), engine::Quat::Euler({0, 0, PileAngle(side)}), -2);
        c->transform().SetLocalScale(ScaleDownVector);
        c->gameObject()->tag = tag;
    };
    // One card stands for each won trick, but the latest winner's side gets one fewer. With us 3,
    // them 2 and winner set, both sides get two cards, at spots 1 and 2.
    for (int k = 1; k <= us - (winner ? 1 : 0); ++k) lay(0, k, CardTag::Pile0);
    for (int k = 1; k <= them - (winner ? 0 : 1); ++k) lay(1, k, CardTag::Pile1);
}

// ---------------------------------------------------------------- hand score

void HokmCardAnimator::EarnCardsForPoint(float new_score, int winner_team, bool left) {
    // The last trick must be put away before its cards are queued again below, since they fly to
    // the score box along with the pile.
    HideLastTrick();
    NewScore = new_score;
    const std::string sound = "Score" + std::to_string(engine::App::Current().random().Range(1, 3));
    ScoreBox = left ? ScoreBoxLeft : ScoreBoxRight;
    ScoreText = left ? ScoreLeftText : ScoreRightText;

    const engine::Vec2 to = ScoreBox ? AnchorPosition(&ScoreBox->transform()) : engine::Vec2{};
    const std::string pile = winner_team == 0 ? CardTag::Pile0 : CardTag::Pile1;
    bool first = true;
    for (Card* c : CardObjects()) {
        const std::string& tag = c->gameObject()->tag;
        if (tag != pile && tag != CardTag::LastHand) continue;
        const float angle = static_cast<float>(engine::App::Current().random().Range(0, 90));
        // Only the first card carries the delay, the sound and the callback that starts the count,
        // so the score counts up once however many cards fly. If no card matches, no count starts.
        AddEaseInCardAnimation(c, to, {.rotation = engine::Quat::Euler({0, 0, angle}), .speed = 0.8f,
            .delay = first ? 0.5f : 0, .sound = first ? sound : "", .after = first ? EarnFunc(true) : EarnFunc(false)});
        first = false;
    }
}

AnimationFunc HokmCardAnimator::EarnFunc(bool first) {
    AnimationFunc f;
    // The callback may run after the animator has gone, so it holds a Ref and then does nothing.
    engine::Ref<HokmCardAnimator> self(this);
    f.Add([self, first](Card* c) {
        if (HokmCardAnimator* a = self.get()) first ? a->PostEarnCardFirst(c) : a->PostEarnCardRest(c);
    });
    return f;
}

void HokmCardAnimator::PostEarnCardRest(Card* card) {
    if (card) card->gameObject()->SetActive(false);
}

void HokmCardAnimator::PostEarnCardFirst(Card* card) {
    if (card) card->gameObject()->SetActive(false);
    // The coroutine is started only on an active, enabled animator; otherwise the card is hidden
    // and the score text stays as it is.
    if (isActiveAndEnabled()) StartCoroutine(PostEarnCardCo());
}

// Counts the shown score up to NewScore, one point every 0.6 seconds. From "3" to 5 it shows 4 and
// 5, and the next step, 6, is past the goal and writes the exact score.
engine::Routine HokmCardAnimator::PostEarnCardCo() {
    // The widgets may go with the scene while the count waits.
    engine::Ref<ui::Text> text(ScoreText);
    engine::Ref<engine::GameObject> box(ScoreBox);
    if (!text) co_return;
    const std::string shown = text->text;
    int i = 0;
    const auto [end, err] = std::from_chars(shown.data(), shown.data() + shown.size(), i);
    // The whole text must be a number: an empty text fails to parse, and "12a" stops before its
    // end. Counting from a half-read value would show a wrong score.
    if (err != std::errc() || end != shown.data() + shown.size()) {
        engine::Debug::LogError("Score text \"" + shown + "\" is not a number");
        co_return;
    }
    for (;;) {
        ++i;
        if (!text) co_return;
        // Writing NewScore itself ends a fractional score properly, such as 5.5 after 5. A score
        // below the shown one is written at once, without counting.
        if (static_cast<float>(i) > NewScore) {
            text->text = FormatScore(NewScore);
            co_return;
        }
        if (box) ui::Tweener::Scale(box.get(), ShakeIntensity, 0.5f).SetEase(ui::EaseType::Wobble);
        text->text = std::to_string(i);
        PlaySound("XP");
        co_await engine::WaitForSeconds(0.6);
    }
}
