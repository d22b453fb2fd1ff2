#include "modes/hokm/HokmRecordCheck.h"

#include "core/constants/Constants.h"
#include "core/data/RecordCheck.h"

namespace Hokm {

std::optional<ProtectedData> HokmRecordCheck::Decode(const std::vector<std::uint8_t>& bytes, int endScore,
                                                     std::string& why) {
    auto record = RecordCheck::Decode<ProtectedData>(bytes, why);
    if (!record || !Check(*record, endScore, why)) return std::nullopt;
    return record;
}

bool HokmRecordCheck::Check(const ProtectedData& d, int endScore, std::string& why) {
    if (!RecordCheck::CardsOnce(d, {52, false}, why)) return false;
    if (!RecordCheck::HandsAtMost(d, 13, why)) return false;
    if (!RecordCheck::TurnAndTrick(d, why)) return false;
    // A hand ends when a team has taken seven of the thirteen tricks.
    const int need = Constants::HOKM_POINT_NEEDED;
    if (d.Team1Score > need || d.Team2Score > need || d.Team1Score + d.Team2Score > 13) {
        why = "tricks " + std::to_string(d.Team1Score) + " and " + std::to_string(d.Team2Score) + " in one hand";
        return false;
    }
    // Hand points are 1 to 3 and never taken away; the game ends once a team has the end score.
    const long long a = d.TotalScoreTeam1, b = d.TotalScoreTeam2;
    if (a < 0 || b < 0 || a > endScore + 2 || b > endScore + 2) {
        why = "hand points " + std::to_string(a) + " and " + std::to_string(b) + " cannot be reached with the end score " +
              std::to_string(endScore);
        return false;
    }
    return true;
}

}  // namespace Hokm
