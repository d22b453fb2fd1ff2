#pragma once
// Checks of a whole game record that both games share, for records that come from a peer or from
// the saved game: what decodes must be a position the rules can reach before anything of it is
// applied. Each check gives false and says why.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/AbstractData.h"

class RecordCheck {
public:
    struct Deck {
        int size = 52;        // cards in the table's deck: 52, or 54 with the two jokers
        bool jokers = false;  // the jokers are in play
    };

    // The record of the bytes, when they are exactly one record's byte form (nothing after it).
    template <class Record>
    static std::optional<Record> Decode(const std::vector<std::uint8_t>& bytes, std::string& why) {
        Record r;
        if (!r.Deserialize(bytes)) {
            why = "the bytes are no record";
            return std::nullopt;
        }
        if (const std::size_t used = r.Serialize().size(); used != bytes.size()) {
            why = std::to_string(bytes.size() - used) + " bytes after the record";
            return std::nullopt;
        }
        return r;
    }

    // Every card at most once across the hands and the cards on the table, at most once in the
    // pool, and only cards of the table's deck.
    static bool CardsOnce(const AbstractData& d, const Deck& deck, std::string& why);
    // No hand holds more than `limit` cards.
    static bool HandsAtMost(const AbstractData& d, int limit, std::string& why);
    // During bidding and card play the turn is a seat's; during card play the hands and the
    // trick on the table agree with whose turn it is.
    static bool TurnAndTrick(const AbstractData& d, std::string& why);

    static bool IsCardPlay(GameState s) {
        return s == GameState::TurnSelectingCard || s == GameState::TurnConfirmedSelectedCard;
    }
};
