#pragma once
// Whole-record validation of a Hokm record from a peer or from the saved game: the shared checks
// (each card once, hand sizes, the turn) and the Hokm ones (tricks of the hand and hand points
// the rules can reach with the table's end score). Hokm plays the 52 cards, no jokers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modes/hokm/HokmData.h"

namespace Hokm {

class HokmRecordCheck {
public:
    // The record of the bytes when they are one whole, possible record; otherwise nothing and why.
    static std::optional<ProtectedData> Decode(const std::vector<std::uint8_t>& bytes, int endScore, std::string& why);
    static bool Check(const ProtectedData& record, int endScore, std::string& why);
};

}  // namespace Hokm
