#pragma once
// The end of a league season, for both games and all nine tiers: pays the prizes of the title
// data "Prize" (coins of ranks 0 to 4, five per tier; a tenth of them as XP) into the players'
// "RewardCoin*" and "RewardXP*", grants the VIP days the board shows (30 for a prize of 4000 or
// more, else 7 below rank 10 - tier), counts the medals of the first three of tier 0, moves
// tiers by "TierExchange" and "TierGrow" (a player with no trophies drops a tier), and resets the
// league boards to a new version. Runs once per season.
#include <string>

#include "platform/backend/Leaderboards.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class SeasonJob {
public:
    SeasonJob(ServiceContext& ctx, Leaderboards& boards) : ctx_(ctx), boards_(boards) {}

    // Ends the season when its end has come; true when it ran. The caller holds a transaction.
    bool RunIfDue();
    // Ends the running season now, whatever its end says.
    void RunNow();

private:
    void EndSeason(const std::string& key);
    void GrantVipDays(const std::string& player, int days);

    ServiceContext& ctx_;
    Leaderboards& boards_;
};

}  // namespace backend
