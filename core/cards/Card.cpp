/*
 * Turns card bytes into ranks, suits, scores and names, and drives the component that shows one
 * card on the table. A byte, rank and suit are set together by SetCardValue and wiped together
 * when the card turns face down. SetCardValue has to come before SetFaceUp(true), which names the
 * object from the byte held at that moment. Drawing changes go through Renderer and do nothing
 * when the object has no sprite renderer.
 */
#include "core/cards/Card.h"

#include <array>
#include <cstdint>

#include "core/constants/Constants.h"
#include "core/data/ShortLists.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Clickable.h"
#include "platform/ui/graphics/SpriteRenderer.h"

namespace {
struct CardStatics {
    Suits trumpSuit = Suits::NoSuits;
};
}  // namespace

// Handed out by reference, so an assignment changes the suit GetSuit gives for both jokers from
// then on. A joker that already went through SetCardValue keeps the earlier trump in its Suit
// field until it is set again.
Suits& Card::TrumpSuit() { return engine::App::Current().Statics<CardStatics>().trumpSuit; }

Ranks Card::InvalidRank() {
    engine::Debug::LogError("Getting Rank of invalid card value");
    return Ranks::NoRanks;
}

Suits Card::InvalidSuit() {
    engine::Debug::LogError("Getting Suit of invalid card value");
    return Suits::NoSuits;
}

// GetValue ends here for whatever is not a plain rank with a real suit. Jokers are tested before
// the suit, so they accept any suit: JokerR with NoSuits still gives 53. The rest is logged and
// becomes 255, no card.
std::uint8_t Card::SlowValue(Ranks rank, Suits suit) {
    if (rank == Ranks::JokerB) return JokerValueB;
    if (rank == Ranks::JokerR) return JokerValueR;
    if (suit == Suits::NoSuits) {
        engine::Debug::LogError("There is no value for suits.nosuit");
        return 255;
    }
    engine::Debug::LogError("There is no value for rank " + ::ToString(rank) + " of " + ::ToString(suit));
    return 255;
}

// Fives, tens and aces make 25 points a suit, so 100 in the 52 plain cards and 135 with both
// jokers.
int Card::GetScore(std::uint8_t value) {
    switch (GetRank(value)) {
        case Ranks::Five: return 5;
        case Ranks::Ten:
        case Ranks::Ace: return 10;
        case Ranks::JokerB: return 15;
        case Ranks::JokerR: return 20;
        case Ranks::NoRanks:
            engine::Debug::LogError("Getting score of invalid card value");
            return 0;
        default: return 0;
    }
}

namespace {
// Every face-up card names its object after itself; plain cards' names never change.
[[gnu::always_inline]] inline const std::string& PlainCardName(std::uint8_t value) {
    // Built once, on first use, and indexed without a range check, so callers must pass a byte
    // below 52. Byte 50 gives rank 50 / 4 = 12 and suit 50 % 4 = 2, "Ace of Clubs".
    static const std::array<std::string, Card::JokerValueB> names = [] {
        std::array<std::string, Card::JokerValueB> n;
        for (int v = 0; v < Card::JokerValueB; ++v)
            n[v] = ::ToString(static_cast<Ranks>(v / 4)) + " of " + ::ToString(static_cast<Suits>(v % 4));
        return n;
    }();
    return names[value];
}
}  // namespace

std::string Card::GetDescription(std::uint8_t value) {
    // Answered first because 255 is a normal state here; passed on, it would log an error for the
    // rank and another for the suit.
    if (value == 255) return "NoCard";
    if (value < JokerValueB) return PlainCardName(value);
    // A joker's name contains the current trump, so it is put together on each call: with Hearts
    // as trump, byte 52 reads "JokerB of Hearts".
    return ::ToString(GetRank(value)) + " of " + ::ToString(GetSuit(value));
}

void Card::SetCardValue(std::uint8_t value) {
    Rank = GetRank(value);
    Suit = GetSuit(value);
    card_value = value;
}

// ---- the card object's behaviour ----

// Inline here: every face, order and colour change asks for it.
[[gnu::always_inline]] inline ui::SpriteRenderer* Card::Renderer() {
    ui::SpriteRenderer* r = spriteRenderer.get();
    // The stored reference counts only while it sits on this card's own object. After cloning it
    // can still point at the template's renderer, and using that would redraw the wrong card.
    if (r && r->gameObject() == gameObject()) [[likely]]
        return r;
    r = gameObject() ? gameObject()->GetComponent<ui::SpriteRenderer>() : nullptr;
    spriteRenderer = r;
    return r;
}

namespace {
// Equal texts, for the sprite and card names the hand checks compare many times a turn.
[[gnu::always_inline]] inline bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           short_lists::SameBytes(reinterpret_cast<const std::uint8_t*>(a.data()),
                                  reinterpret_cast<const std::uint8_t*>(b.data()), a.size());
}
}  // namespace

bool Card::ShowsBack(const std::string& sprite) {
    // Without a renderer the answer is still true, since UpdateSprite would have nothing to change
    // either. ShowsFace differs: it needs a renderer and an object.
    if (faceUp || card_value != 255 || Suit != Suits::NoSuits || Rank != Ranks::NoRanks) return false;
    const ui::SpriteRenderer* r = Renderer();
    return !r || SameText(r->sprite, sprite);
}

bool Card::ShowsFace(std::uint8_t value, const std::string& sprite, int order) {
    // Jokers are refused before anything else, which also keeps the byte within the table
    // PlainCardName reads further down.
    if (value >= JokerValueB || !faceUp || card_value != value || Rank != GetRank(value) || Suit != GetSuit(value))
        return false;
    const ui::SpriteRenderer* r = Renderer();
    const engine::GameObject* go = gameObject();
    return r && go && r->sortingOrder == order && SameText(r->sprite, sprite) && SameText(go->name, PlainCardName(value));
}

void Card::SetFaceUp(bool value) {
    faceUp = value;
    if (value) {
        if (engine::GameObject* go = gameObject()) {
            // Copied into the name's own buffer: a card turns face up many times a round.
            if (card_value < JokerValueB) go->name.assign(PlainCardName(card_value));
            else go->name = Description();
        }
    } else {
        card_value = 255;
        Suit = Suits::NoSuits;
        Rank = Ranks::NoRanks;
    }
}

void Card::UpdateSprite(const std::string& sprite) {
    if (auto* r = Renderer()) r->sprite = sprite;
}

void Card::SetDisplayingOrder(int order) {
    if (auto* r = Renderer()) r->sortingOrder = order;
}

void Card::SetSortingLayer(const std::string& layer) {
    if (auto* r = Renderer()) r->sortingLayerName = layer;
}

void Card::OnSelected(bool selected) {
    Selected = selected;
    auto& t = transform();
    engine::Vec3 p = t.position();
    p.y += selected ? Constants::CARD_SELECTED_OFFSET : -Constants::CARD_SELECTED_OFFSET;
    p.z = 0;
    t.SetPosition(p);
}

void Card::OnHighlight(bool highlight) {
    if (auto* r = Renderer()) r->color = highlight ? engine::Color{0.5f, 0.5f, 0.5f, 1} : engine::Color::white();
}

void Card::OnCardClicked() {
    if (!ClickEvent.Empty()) ClickEvent.Raise(this);
}

void Card::Awake() { AddClickHook(); }

void Card::AddClickHook() {
    // A second Clickable would call OnCardClicked twice for one press, so an object that has one
    // is left as it is.
    if (!gameObject() || gameObject()->GetComponent<ui::Clickable>()) return;
    // The hook acts on the object it is given, so copies of a card template keep working.
    gameObject()->AddComponent<ui::Clickable>()->onClick.Add([](engine::GameObject* go) {
        if (Card* card = go ? go->GetComponent<Card>() : nullptr) card->OnCardClicked();
    });
}

void Card::SetClickEvent(const engine::Event<Card*>& event) { ClickEvent = event; }

void Card::ResizePlay() { transform().SetLocalScale({Constants::CARD_SCALE_X, Constants::CARD_SCALE_Y, 1}); }

void Card::Renew() {
    if (engine::GameObject* go = gameObject()) {
        // Components are renewed before the object itself. A card without an object has only its
        // own references to end.
        for (const auto& c : go->components()) {
            c->StopAllCoroutines();
            c->RenewLife();
        }
        go->RenewLife();
    } else {
        RenewLife();
    }
}

// Touches card data only: the object's name, sprite, colour and position stay as they were.
// Clearing spriteRenderer makes the next Renderer call look it up again.
void Card::ResetLike(const Card& templ) {
    Selected = templ.Selected;
    Suit = templ.Suit;
    Rank = templ.Rank;
    card_value = templ.card_value;
    Owner = templ.Owner;
    ClickEvent = templ.ClickEvent;
    faceUp = templ.faceUp;
    // Copied only where it differs: a template is never moved, so this is mostly no work.
    for (std::size_t i = 0; i < latestMove.size(); ++i)
        if (latestMove[i].id() != templ.latestMove[i].id()) latestMove[i] = templ.latestMove[i];
    spriteRenderer = nullptr;
    SetEnabled(templ.enabled());
}
