#pragma once
// Whole-record validation of a Shelem record from a peer or from the saved game: the shared checks
// (each card once, hand sizes, the turn) and the Shelem ones (bid bytes, round points and totals
// the rules can reach under the table's rule set and end score).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/AbstratGameConfiguration.h"
#include "modes/shelem/ShelemData.h"

namespace Shelem {

class ShelemRecordCheck {
public:
    // The table's rules the record is checked against.
    struct Rules {
        const AbstratGameConfiguration* config = nullptr;  // the table's rule set (deck, points, bids)
        int endScore = 0;                                  // the table's end score
    };

    // The record of the bytes when they are one whole, possible record; otherwise nothing and why.
    static std::optional<ProtectedData> Decode(const std::vector<std::uint8_t>& bytes, const Rules& rules,
                                               std::string& why);
    static bool Check(const ProtectedData& record, const Rules& rules, std::string& why);
};

}  // namespace Shelem
