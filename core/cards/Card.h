#pragma once
// A card is one byte: rank * 4 + suit for 0..51, 52 and 53 the black and red jokers, 255 no card.
// Ascending bytes sort by rank, then suit, jokers last. Card also is the component that shows one
// card on the table.
#include <array>
#include <cstdint>
#include <string>

#include "core/cards/CardEnums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/ui/tween/Tween.h"

class CardPlayer;
namespace ui {
class SpriteRenderer;
}

class Card : public engine::Cloneable<Card> {
public:
    static constexpr std::uint8_t JokerValueB = 52;
    static constexpr std::uint8_t JokerValueR = 53;

    // The suit both jokers take; per app, NoSuits until a trump is set.
    static Suits& TrumpSuit();

    // ---- card bytes ----
    // Bytes above 53 are no card: they log an error and give the neutral value.
    static bool IsCardValue(std::uint8_t value) { return value <= JokerValueR; }
    // Inline: the bots and the tables ask these for every card they look at. Only jokers reach
    // the per-app trump, and only bad bytes the error log.
    static Ranks GetRank(std::uint8_t value) {
        if (value < JokerValueB) return static_cast<Ranks>(value / 4);
        if (value == JokerValueB) return Ranks::JokerB;
        if (value == JokerValueR) return Ranks::JokerR;
        return InvalidRank();
    }
    static Suits GetSuit(std::uint8_t value) {
        if (value < JokerValueB) return static_cast<Suits>(value % 4);
        if (IsCardValue(value)) return TrumpSuit();
        return InvalidSuit();
    }
    static std::uint8_t GetValue(Ranks rank, Suits suit) {
        const int r = static_cast<int>(rank);
        const int s = static_cast<int>(suit);
        if (r >= 0 && r <= static_cast<int>(Ranks::Ace) && s >= 0 && s <= 3)
            return static_cast<std::uint8_t>(r * 4 + s);
        return SlowValue(rank, suit);
    }
    static bool IsJoker(std::uint8_t value) { return value == JokerValueB || value == JokerValueR; }
    static int GetScore(std::uint8_t value);
    static std::string GetDescription(std::uint8_t value);
    static Ranks GetRank(const Card& card) { return GetRank(card.card_value); }
    static Suits GetSuit(const Card& card) { return GetSuit(card.card_value); }

    // ---- the card object's data ----
    bool Selected = false;
    Suits Suit = Suits::NoSuits;
    Ranks Rank = Ranks::NoRanks;
    std::uint8_t card_value = 255;
    CardPlayer* Owner = nullptr;
    engine::Event<Card*> ClickEvent;
    bool faceUp = false;
    // The tweens of the card's latest move (place, turn, scale), so the next move stops exactly
    // those: a flip or a wobble running on the card is left alone.
    std::array<ui::Tween, 3> latestMove{};

    void SetCardValue(std::uint8_t value);
    bool Compare(std::uint8_t value) const { return value == card_value; }
    std::string ToString() const { return GetDescription(card_value); }
    std::string Description() const { return GetDescription(card_value); }

    // ---- the card object's behaviour ----
    // Draws the card; set in the card template. A reference that is not on this card's own object
    // (a template's, after cloning) gives way to the card's own renderer.
    engine::Ref<ui::SpriteRenderer> spriteRenderer;

    // Face up renames the object after the card; face down clears the value (255, NoSuits,
    // NoRanks). The caller picks the sprite.
    void SetFaceUp(bool value);
    void UpdateSprite(const std::string& sprite);
    // Face down with no value and drawn with `sprite`: what turning it face down with that
    // sprite would leave.
    bool ShowsBack(const std::string& sprite);
    // Face up as `value` (a plain card, no joker), named after it, drawn with `sprite` at depth
    // `order`: what showing it so would leave. Checked in full, so a card changed behind the
    // table's back is never taken for shown.
    bool ShowsFace(std::uint8_t value, const std::string& sprite, int order);
    void SetDisplayingOrder(int order);
    void SetSortingLayer(const std::string& layer);
    // Lifts the card by CARD_SELECTED_OFFSET (lowers it when deselected) and puts it at depth 0.
    // Every call moves the card, whatever it was before.
    void OnSelected(bool selected);
    // Greys the card out (half brightness) or restores white.
    void OnHighlight(bool highlight);
    void OnCardClicked();
    // Gives the card object a click hook (ui::Clickable) that calls OnCardClicked, so presses on
    // the card's picture in the window reach the table.
    void Awake() override;
    // The same hook, added at once (a template that wakes never still hands it to its copies);
    // an object that has one keeps it.
    void AddClickHook();
    // Copies the handlers of event (a table's card-click event) into ClickEvent.
    void SetClickEvent(const engine::Event<Card*>& event);
    // The size of a card in a hand or in play.
    void ResizePlay();

    // ---- reuse of the object for a later round ----
    // Ends the card object's life as destruction would for everything that kept hold of it:
    // references to the object and to each of its components read as null from now on (a press
    // held on the card comes to nothing, tweens of it stop), routines started on them stop. The
    // object itself stays, to be made over.
    void Renew();
    // Takes the card data of `templ`, as a copy of it would have them (the renderer reference
    // goes back to this card's own).
    void ResetLike(const Card& templ);

private:
    static Ranks InvalidRank();
    static Suits InvalidSuit();
    static std::uint8_t SlowValue(Ranks rank, Suits suit);
    ui::SpriteRenderer* Renderer();
};
