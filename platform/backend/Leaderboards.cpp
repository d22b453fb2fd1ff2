/*
 * Answers the client's statistic and leaderboard calls and keeps the season's end they depend on.
 * A write is checked entry by entry, then stored under the board's current version: league names
 * add to the season's total, other names replace the value. Both listing calls settle a start and
 * a row count and leave the rows to Page, which numbers them from that start. The season's end
 * lives in the settings and is worked out when missing, so even listing a league board may write a
 * setting.
 */
#include "platform/backend/Leaderboards.h"

#include <algorithm>

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/PlayerRecords.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
// Bounds one entry's value in both directions; -1000000 and 1000000 themselves still pass.
constexpr long long kMaxWrite = 1000000;
constexpr long long kMaxPage = 100;
constexpr const char* kReviewBoard = "ProfilePictureRequest";  // pictures awaiting review
}  // namespace

std::optional<std::pair<std::string, int>> Leaderboards::LeagueOf(const std::string& s) {
    for (const char* game : {"Shelem", "Hokm"}) {
        std::string head = std::string("Monthly") + game;
        // The length test comes first, so the name is exactly the head plus one character and
        // back() has something to read. "MonthlyHokm3" gives {"Hokm", 3}; "MonthlyHokm9" and
        // "MonthlyHokm10" give nothing and count as ordinary statistics.
        if (s.size() == head.size() + 1 && s.rfind(head, 0) == 0 && s.back() >= '0' && s.back() <= '8')
            return std::make_pair(std::string(game), s.back() - '0');
    }
    return std::nullopt;
}

// The handlers capture this object's address, so it must outlive the table.
void Leaderboards::Register(HandlerTable& t) {
    t.Add("UpdatePlayerStatistics", [this](Call& c) { return UpdatePlayerStatistics(c); });
    t.Add("GetPlayerStatistics", [this](Call& c) {
        return Json{{"Statistics", PlayerRecords(ctx_).Statistics(c.player, c.body.value("StatisticNames", Json()))}};
    });
    t.Add("GetLeaderboard", [this](Call& c) { return GetLeaderboard(c); });
    t.Add("GetLeaderboardAroundPlayer", [this](Call& c) { return GetLeaderboardAroundPlayer(c); });
}

double Leaderboards::SeasonEnd() {
    if (auto v = ctx_.Setting("season_end")) {
        try {
            return std::stod(*v);
        } catch (...) {
        }
    }
    // Reached when the setting is missing or stod rejects it. The new end is stored, so later
    // calls read the same time instead of moving on with the clock.
    double end = ServiceClock::NextMonthStart(ctx_.Now());
    SetSeasonEnd(end);
    return end;
}

void Leaderboards::SetSeasonEnd(double time) { ctx_.PutSetting("season_end", std::to_string(time)); }

std::optional<double> Leaderboards::NextReset(const std::string& statistic) {
    if (!LeagueOf(statistic)) return std::nullopt;
    return SeasonEnd();
}

int Leaderboards::Version(const std::string& statistic) {
    return static_cast<int>(ctx_.store.QueryInt(sql::StatisticVersion, {statistic}).value_or(0));
}

int Leaderboards::TierOf(const std::string& player, const std::string& game) {
    auto v = ctx_.UserValue(player, "Tier" + game);
    if (!v) return 8;
    try {
        // Text without a leading number makes stoi throw and ends as tier 8, like a missing value;
        // "12" is pulled in to 8 and "-1" to 0.
        return std::clamp(std::stoi(*v), 0, 8);
    } catch (...) {
        return 8;
    }
}

void Leaderboards::SetStatistic(const std::string& player, const std::string& name, long long value) {
    ctx_.store.Execute(sql::SetStatistic, {player, name, std::int64_t(value), std::int64_t(Version(name)), ctx_.Now()});
}

Json Leaderboards::UpdatePlayerStatistics(Call& c) {
    const Json& list = c.body.value("Statistics", Json::array());
    if (!list.is_array() || list.empty() || list.size() > 20)
        throw ServiceError(ErrorCode::InvalidParams, "Statistics is a list of 1 to 20 entries");
    struct Write {
        std::string name;
        long long value;
        bool add;
    };
    // Entries are collected here and stored only after the last one has passed, so a refused entry
    // leaves nothing of the request written. A name listed twice is written twice, in list order.
    std::vector<Write> writes;
    for (const auto& s : list) {
        std::string name = ArgText(s, "StatisticName");
        long long value = ArgInt(s, "Value");
        if (name.empty() || name.size() > 50) throw ServiceError(ErrorCode::InvalidParams, "bad statistic name");
        if (value < -kMaxWrite || value > kMaxWrite) throw ServiceError(ErrorCode::InvalidParams, "statistic value out of range");
        if (name == kReviewBoard) throw ServiceError(ErrorCode::NotAllowed, name + " is kept by the service");
        auto league = LeagueOf(name);
        // With "TierHokm" at 3, "MonthlyHokm3" is accepted and "MonthlyHokm2" refused.
        if (league && league->second != TierOf(c.player, league->first))
            throw ServiceError(ErrorCode::NotAllowed, "trophies go to the board of the player's own tier");
        writes.push_back({name, value, league.has_value()});
    }
    for (const auto& w : writes) {
        if (w.add)
            ctx_.store.Execute(sql::AddStatistic, {c.player, w.name, std::int64_t(w.value), std::int64_t(Version(w.name)), ctx_.Now()});
        else SetStatistic(c.player, w.name, w.value);
    }
    return Json::object();
}

// Builds a row in the shape Page uses, for a player the board holds no value for; value and
// position come from the caller.
Json Leaderboards::Entry(const std::string& player, const std::string& name, long long value, long long position) {
    std::string display = ctx_.FindAccount(player).value_or(Account{}).displayName;
    Json stats = Json::array();
    for (const auto& r : ctx_.store.Query(sql::StatisticsOf, {player}))
        stats.push_back({{"Name", Store::Text(r[0])}, {"Value", Store::Int(r[1])}});
    (void)name;
    return {{"PlayFabId", player},
            {"DisplayName", display},
            {"Position", position},
            {"StatValue", value},
            {"Profile", {{"PlayerId", player}, {"DisplayName", display}, {"Statistics", std::move(stats)}}}};
}

Json Leaderboards::Page(const std::string& name, long long start, long long count) {
    Json r{{"Leaderboard", Json::array()}, {"Version", Version(name)}};
    if (auto reset = NextReset(name)) r["NextReset"] = ServiceClock::Format(*reset);
    long long pos = start;
    Json* entry = nullptr;
    std::string current;
    for (const auto& row : ctx_.store.Query(sql::BoardPageWithStatistics, {name, std::int64_t(count), std::int64_t(start)})) {
        std::string player = Store::Text(row[0]);
        // The query yields a row per statistic of a player, so a new entry opens, and the position
        // moves on, only when the player id changes. This relies on a player's rows coming one
        // after another.
        if (!entry || player != current) {
            current = player;
            std::string display = Store::Text(row[1]);
            r["Leaderboard"].push_back({{"PlayFabId", player},
                                        {"DisplayName", display},
                                        {"Position", pos++},
                                        {"StatValue", Store::Int(row[2])},
                                        {"Profile", {{"PlayerId", player}, {"DisplayName", display}, {"Statistics", Json::array()}}}});
            // Taken again after each push_back to the list, which may move the earlier entries in
            // memory.
            entry = &r["Leaderboard"].back();
        }
        // The review flag is listed only on its own board, which only moderators read.
        if (Store::Text(row[3]) == kReviewBoard && name != kReviewBoard) continue;
        (*entry)["Profile"]["Statistics"].push_back({{"Name", Store::Text(row[3])}, {"Value", Store::Int(row[4])}});
    }
    return r;
}

void Leaderboards::RequireModeratorFor(const std::string& statistic, const std::string& caller) {
    // Other boards return here without an account lookup; on the review board a caller without an
    // account is refused too.
    if (statistic != kReviewBoard) return;
    auto a = ctx_.FindAccount(caller);
    if (!a || (!a->moderator && !a->administrator))
        throw ServiceError(ErrorCode::NotAllowed, "only moderators list the pictures awaiting review");
}

Json Leaderboards::GetLeaderboard(Call& c) {
    std::string name = ArgText(c.body, "StatisticName");
    RequireModeratorFor(name, c.player);
    long long start = std::max(0LL, ArgIntOr(c.body, "StartPosition", 0));
    long long count = std::clamp(ArgIntOr(c.body, "MaxResultsCount", 10), 1LL, kMaxPage);
    return Page(name, start, count);
}

Json Leaderboards::GetLeaderboardAroundPlayer(Call& c) {
    std::string name = ArgText(c.body, "StatisticName");
    RequireModeratorFor(name, c.player);
    std::string player = ArgTextOr(c.body, "PlayFabId", c.player);
    if (player.empty()) player = c.player;
    if (!ctx_.FindAccount(player)) throw ServiceError(ErrorCode::AccountNotFound, "no player with that id");
    long long count = std::clamp(ArgIntOr(c.body, "MaxResultsCount", 10), 1LL, kMaxPage);
    // Tells a stored value, even 0, from no value at all.
    auto own = ctx_.store.QueryInt(sql::StatisticOf, {player, name});
    // Positions count from 0, so on a board of 50 players one without a value gets rank 50, just
    // past the last.
    long long rank = own ? ctx_.store.QueryInt(sql::BoardRankOf, {player, name}).value_or(0)
                         : ctx_.store.QueryInt(sql::BoardCount, {name}).value_or(0);
    // Centres the page on the player: rank 50 with count 10 starts at 46, while rank 2 is held at
    // 0.
    long long start = std::max(0LL, rank - (count - 1) / 2);
    // Without a value, one place is kept for the entry appended below: rank 50 with count 10 takes
    // min(9, 4) = 4 rows, 46 to 49. A count of 1 takes none.
    Json r = Page(name, start, own ? count : std::max(0LL, std::min(count - 1, rank - start)));
    // Without a value the player stands after everyone, at 0.
    if (!own) r["Leaderboard"].push_back(Entry(player, name, 0, rank));
    return r;
}

}  // namespace backend
