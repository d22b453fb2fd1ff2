/*
 * Closes a league season by turning final board positions into prizes, VIP time, medals and new
 * tiers. Both entry points build a job key and pass it to EndSeason, which does the payout only if
 * that key could be inserted. The key goes in before the payments, so both belong in one
 * transaction; otherwise a failure halfway would leave the season marked as paid.
 */
#include "platform/backend/SeasonJob.h"

#include "platform/backend/Sql.h"

namespace backend {

namespace {
// A missing or unreadable value counts as 0, so prizes can be added to it directly.
long long IntValue(ServiceContext& ctx, const std::string& player, const std::string& key) {
    auto v = ctx.UserValue(player, key);
    if (!v) return 0;
    try {
        return std::stoll(*v);
    } catch (...) {
        return 0;
    }
}
}  // namespace

bool SeasonJob::RunIfDue() {
    double end = boards_.SeasonEnd();
    if (ctx_.Now() < end) return false;
    // The key comes from the season's end and not from the clock, so repeated runs for one end
    // share a key: 1000.5 gives "season:1000".
    EndSeason("season:" + std::to_string(static_cast<long long>(end)));
    return true;
}

void SeasonJob::RunNow() { EndSeason("season-forced:" + std::to_string(ctx_.Now())); }

void SeasonJob::GrantVipDays(const std::string& player, int days) {
    double now = ctx_.Now();
    auto expiry = ctx_.VipExpiry(player);
    bool active = expiry && *expiry > now;
    // Running time is extended, not replaced: 5 days left plus 7 gives 12 from now.
    double base = active ? *expiry : now;
    ctx_.PutUserValue(player, "VipExpiry", ServiceClock::Format(base + days * 86400.0), true);
    // A running membership keeps its level; a lapsed or unset one gets "1" for 30 days or more,
    // else "0".
    if (!active || !ctx_.UserValue(player, "VipIndex")) ctx_.PutUserValue(player, "VipIndex", days >= 30 ? "1" : "0", true);
}

void SeasonJob::EndSeason(const std::string& key) {
    // A season is paid once, even when its end is seen twice.
    if (ctx_.store.Execute(sql::InsertJob, {key, ctx_.Now()}) != 0) {
        auto prize = ctx_.TitleInts("Prize");
        auto exchange = ctx_.TitleInts("TierExchange");
        auto growList = ctx_.TitleInts("TierGrow");
        long long grow = growList.empty() ? 100 : growList[0];
        for (const std::string game : {"Shelem", "Hokm"}) {
            for (int t = 0; t <= 8; ++t) {
                std::string board = "Monthly" + game + std::to_string(t);
                auto rows = ctx_.store.Query(sql::BoardAll, {board});
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    // Rank is the row's position, so the query must return the best player first.
                    long long r = static_cast<long long>(i);
                    std::string player = Store::Text(rows[i][0]);
                    long long value = Store::Int(rows[i][1]);
                    int tier = t;
                    if (value > 0) {
                        // Tier 2, rank 3 reads entry 2 * 5 + 3 = 13. The r <= 4 test keeps lower
                        // ranks out of the next tier's entries.
                        std::size_t at = static_cast<std::size_t>(t * 5 + r);
                        long long coins = (r <= 4 && at < prize.size()) ? prize[at] : 0;
                        if (coins > 0) {
                            // Added to what is there, so an unclaimed earlier prize is kept.
                            ctx_.PutUserValue(player, "RewardCoin" + game,
                                              std::to_string(IntValue(ctx_, player, "RewardCoin" + game) + coins), true);
                            ctx_.PutUserValue(player, "RewardXP" + game,
                                              std::to_string(IntValue(ctx_, player, "RewardXP" + game) + coins / 10), true);
                        }
                        int days = coins >= 4000 ? 30 : (r < 10 - t ? 7 : 0);
                        if (days > 0) GrantVipDays(player, days);
                        if (t == 0 && r < 3) ctx_.store.Execute(sql::InsertMedal, {player, std::int64_t(r)});
                        // With exchange {20, 30, 40} and grow 100, tier 2 sends ranks below 30 up
                        // and ranks from 300 - 40 = 260 down. Up wins if both hold.
                        bool up = t >= 1 && static_cast<std::size_t>(t - 1) < exchange.size() && r < exchange[t - 1];
                        bool down = t <= 7 && static_cast<std::size_t>(t) < exchange.size() && r >= grow * (t + 1) - exchange[t];
                        if (up) tier = t - 1;
                        else if (down) tier = t + 1;
                    } else if (t <= 7) {
                        tier = t + 1;
                    }
                    ctx_.PutUserValue(player, "Tier" + game, std::to_string(tier), true);
                    ctx_.BumpDataVersion(player);
                }
                ctx_.store.Execute(sql::DeleteStatisticsNamed, {board});
                ctx_.store.Execute(sql::PutStatisticVersion, {board, std::int64_t(boards_.Version(board) + 1)});
            }
        }
    }
    // Runs even when the key was already present, so RunIfDue stops finding the old end due.
    boards_.SetSeasonEnd(ServiceClock::NextMonthStart(ctx_.Now()));
}

}  // namespace backend
