#include "modes/shelem/ShelemRecordCheck.h"

#include <cstdlib>

#include "core/data/RecordCheck.h"

namespace Shelem {

namespace {

// 95 (no bid yet), a bid of the rule set, or a pass: 18, or a bid of the rule set divided by 5.
bool IsBidByte(std::uint8_t b, const AbstratGameConfiguration& c) {
    const int top = c.TOTAL_SCORE + 5;
    if (b == BidValues::NoBid || b == BidValues::Pass / 5) return true;
    if (b >= c.MIN_BID && b <= top) return (b - c.MIN_BID) % 5 == 0;
    return b * 5 >= c.MIN_BID && b * 5 <= top;
}

}  // namespace

std::optional<ProtectedData> ShelemRecordCheck::Decode(const std::vector<std::uint8_t>& bytes, const Rules& rules,
                                                       std::string& why) {
    auto record = RecordCheck::Decode<ProtectedData>(bytes, why);
    if (!record || !Check(*record, rules, why)) return std::nullopt;
    return record;
}

bool ShelemRecordCheck::Check(const ProtectedData& d, const Rules& rules, std::string& why) {
    if (!rules.config) {
        why = "no rule set to check the record against";
        return false;
    }
    const AbstratGameConfiguration& c = *rules.config;
    if (!RecordCheck::CardsOnce(d, {c.TOTAL_NUMBER_OF_CARDS, c.HasJoker}, why)) return false;
    // The contract holder holds the widow too until the discard.
    const GameState s = d.GetGameState();
    const bool widowInHand = s == GameState::AddWidowCards || s == GameState::WaitForLeader;
    if (!RecordCheck::HandsAtMost(d, 12 + (widowInHand ? c.NUMBER_OF_DISCARDS : 0), why)) return false;
    if (!RecordCheck::TurnAndTrick(d, why)) return false;
    for (int seat = 0; seat < 4; ++seat)
        if (const std::uint8_t b = static_cast<std::uint8_t>(d.GetBid(seat)); !IsBidByte(b, c)) {
            why = "seat " + std::to_string(seat) + " has the bid byte " + std::to_string(b);
            return false;
        }
    // Round points: every trick is 5 plus its card points, all of them together the round's total.
    if (d.Team1Score + d.Team2Score > c.TOTAL_SCORE) {
        why = "round points " + std::to_string(d.Team1Score) + " and " + std::to_string(d.Team2Score) + " exceed " +
              std::to_string(c.TOTAL_SCORE);
        return false;
    }
    // A game ends once a total reaches the end score or leads by it; one round then adds at most
    // twice the round's points, and takes at most four times them.
    const long long end = rules.endScore, t = c.TOTAL_SCORE;
    const long long a = d.TotalScoreTeam1, b = d.TotalScoreTeam2;
    if (a >= end + 2 * t || b >= end + 2 * t || std::llabs(a - b) >= end + 5 * t || a < -100 * end || b < -100 * end) {
        why = "totals " + std::to_string(a) + " and " + std::to_string(b) + " cannot be reached with the end score " +
              std::to_string(rules.endScore);
        return false;
    }
    return true;
}

}  // namespace Shelem
