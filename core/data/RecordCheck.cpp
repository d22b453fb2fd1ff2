/*
 * Tests whether a game record is consistent: its cards belong to the deck and are not doubled, its
 * hands are within a limit, and its turn fits the state. The checks read the record without
 * changing it, stop at the first problem and describe it in why, which is left untouched on
 * success.
 */
#include "core/data/RecordCheck.h"

#include <algorithm>
#include <array>

#include "core/cards/Card.h"

bool RecordCheck::CardsOnce(const AbstractData& d, const Deck& deck, std::string& why) {
    std::array<int, 256> seen{};
    auto count = [&](std::uint8_t c, const char* where) {
        // Only the table label starts with 't', so 255 passes there and is refused in the pool and
        // hands. Rewording a label can change this rule.
        if (c == 255 && where[0] == 't') return true;  // an empty place on the table
        if (!Card::IsCardValue(c) || (Card::IsJoker(c) && !deck.jokers)) {
            why = std::string("card ") + std::to_string(c) + " in the " + where + " is not in this table's deck";
            return false;
        }
        if (++seen[c] > 1) {
            why = std::string("card ") + std::to_string(c) + " is twice in the record (again in the " + where + ")";
            return false;
        }
        return true;
    };
    // The pool is the deck of the deal (later the widow or the discards): a card of it may also
    // be in a hand, but only once in the pool.
    for (std::uint8_t c : d.poolOfCards)
        if (!count(c, "pool")) return false;
    // Hands and table share one new tally: card 17 may be in the pool and in hand 1, but not in
    // hands 1 and 3, nor in a hand and on the table.
    seen.fill(0);
    const std::pair<const char*, const AbstractData::Cards*> lists[] = {
        {"hand 0", &d.player1Cards}, {"hand 1", &d.player2Cards}, {"hand 2", &d.player3Cards},
        {"hand 3", &d.player4Cards}};
    for (const auto& [where, list] : lists)
        for (std::uint8_t c : *list)
            if (!count(c, where)) return false;
    for (std::uint8_t c : {d.player1PlayedCard, d.player2PlayedCard, d.player3PlayedCard, d.player4PlayedCard})
        if (!count(c, "trick on the table")) return false;
    // The last trick is a view of cards already gone from the hands: checked on its own.
    std::array<int, 256> last{};
    for (std::uint8_t c : {d.player1LastTrick, d.player2LastTrick, d.player3LastTrick, d.player4LastTrick}) {
        if (c == 255) continue;
        if (!Card::IsCardValue(c) || (Card::IsJoker(c) && !deck.jokers) || ++last[c] > 1) {
            why = "card " + std::to_string(c) + " of the last trick is not one card of this table's deck";
            return false;
        }
    }
    return true;
}

// The caller picks the limit for the state; a hand of exactly that size passes.
bool RecordCheck::HandsAtMost(const AbstractData& d, int limit, std::string& why) {
    for (int seat = 0; seat < 4; ++seat)
        if (const auto n = static_cast<int>(d.PlayerCards(seat)->size()); n > limit) {
            why = "hand " + std::to_string(seat) + " holds " + std::to_string(n) + " cards, more than " +
                  std::to_string(limit) + " in state " + ToString(d.GetGameState());
            return false;
        }
    return true;
}

bool RecordCheck::TurnAndTrick(const AbstractData& d, std::string& why) {
    const GameState s = d.GetGameState();
    const bool turnState = s == GameState::TurnSelectingBid || s == GameState::TurnPlacingBid || IsCardPlay(s);
    // Must come before the hand lookups by turn below, which dereference the result and need a
    // real seat.
    if (turnState && d.CurrentTurnPlayerId > 3) {
        why = "no seat has the turn in state " + ToString(s);
        return false;
    }
    if (!IsCardPlay(s)) return true;
    const int turn = d.CurrentTurnPlayerId;
    std::size_t most = 0, least = 99;
    for (int seat = 0; seat < 4; ++seat) {
        most = std::max(most, d.PlayerCards(seat)->size());
        least = std::min(least, d.PlayerCards(seat)->size());
    }
    // Within a trick, seats that have played hold one card fewer, so sizes 5, 5, 4, 4 pass while 5
    // and 3 together do not.
    if (most - least > 1) {
        why = "hands of " + std::to_string(least) + " and " + std::to_string(most) + " cards during card play";
        return false;
    }
    // An empty hand is accepted while the seat's own card still lies on the table, as after its
    // last play.
    if (d.PlayerCards(turn)->empty() && d.PlayedCardOf(turn) == 255) {
        why = "seat " + std::to_string(turn) + " has the turn with no card to play";
        return false;
    }
    return true;
}
