#pragma once
// Statistics and leaderboards. The league statistics "MonthlyShelem0".."MonthlyShelem8" and
// "MonthlyHokm0".."MonthlyHokm8" add each write to the season's total and are written only on the
// board of the player's own tier; the others keep the last value written. A player with no value
// ranks after everyone.
#include <optional>
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class Leaderboards {
public:
    explicit Leaderboards(ServiceContext& ctx) : ctx_(ctx) {}
    void Register(HandlerTable& table);

    // "Shelem" or "Hokm" and the tier of a league statistic name; nothing for other names.
    static std::optional<std::pair<std::string, int>> LeagueOf(const std::string& statistic);
    // The end of the running season (kept in the settings).
    double SeasonEnd();
    void SetSeasonEnd(double time);
    // The board's next reset: the season's end for league boards.
    std::optional<double> NextReset(const std::string& statistic);
    int Version(const std::string& statistic);
    void SetStatistic(const std::string& player, const std::string& name, long long value);
    // The player's tier of a game, 0 (highest) to 8.
    int TierOf(const std::string& player, const std::string& game);

private:
    Json UpdatePlayerStatistics(Call& c);
    // The review board "ProfilePictureRequest" is read by moderators only (1089).
    void RequireModeratorFor(const std::string& statistic, const std::string& caller);
    Json GetLeaderboard(Call& c);
    Json GetLeaderboardAroundPlayer(Call& c);
    Json Entry(const std::string& player, const std::string& name, long long value, long long position);
    Json Page(const std::string& name, long long start, long long count);

    ServiceContext& ctx_;
};

}  // namespace backend
