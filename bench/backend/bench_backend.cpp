// The backend service on a SQLite file (WAL), driven with request frames as a transport would
// hand them over: custom-id sign-in with the whole payload, a data write, a purchase, a board read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Admin.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/SqliteStore.h"

namespace {

using backend::Json;

// Accounts run from device-0 to device-1999. The benchmarks take their counter modulo this, so
// request 2000 comes back to the first player.
constexpr int kPlayers = 2000;

// The populated service shared by the benchmarks. `tokens[i]` is the session of "device-i", and
// `id` numbers the requests made through Call and Frame alike.
struct Rig {
    std::filesystem::path dir;
    std::unique_ptr<backend::SqliteStore> store;
    std::unique_ptr<backend::ServiceCore> core;
    std::vector<std::string> tokens;
    std::uint64_t id = 0;

    // Seeds the accounts through the same Receive entry the benchmarks use; titles, catalogue,
    // coins and items go in through the admin interface.
    Rig() {
        // The process id keeps two runs at the same time out of each other's directory; leftovers
        // under the same name are removed before the database is opened.
        dir = std::filesystem::temp_directory_path() / ("bench-backend-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        store = std::make_unique<backend::SqliteStore>((dir / "backend.db").string());
        backend::ServiceOptions o;
        o.cheapPasswordHashing = true;
        core = std::make_unique<backend::ServiceCore>(*store, o);
        auto& admin = core->admin();
        for (const char* k : {"Region", "VipCost", "SaleRoyal", "Prize", "TierExchange", "GameVersionAndroid", "DownloadURL",
                              "DualCurrency", "ImageServerDownload", "CardDistribution"})
            admin.SetTitleData(k, "5000,18000,60000,120000");
        // BM_Purchase sends this item id and this price, so the three places must change together.
        admin.PutCatalogItem({.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 10});
        for (int i = 0; i < kPlayers; ++i) {
            // If the reply holds no ticket, converting the null value to a string throws and the
            // set-up stops here.
            Json r = Call("LoginWithCustomId", {{"CustomId", "device-" + std::to_string(i)}, {"CreateAccount", true}});
            std::string token = r["Result"]["SessionTicket"];
            tokens.push_back(token);
            Json data = Json::object();
            for (const char* k : {"Shelem_XP", "Shelem_Level", "Hokm_XP", "Hokm_Level", "LastRewardTime", "LastRewardValue",
                                  "RecentOpponents", "Biography"})
                data[k] = "12";
            Call("UpdateUserData", {{"Data", data}, {"Permission", "Public"}}, token);
            // The monthly value repeats every 97 players, so the board has ties: players 5 and 102
            // both hold 5. The level value differs for each player.
            Call("UpdatePlayerStatistics",
                 {{"Statistics", {{{"StatisticName", "MonthlyShelem8"}, {"Value", i % 97}}, {{"StatisticName", "LevelShelem"}, {"Value", i}}}}},
                 token);
            std::string pid = r["Result"]["PlayFabId"];
            // At 10 a purchase, a billion coins lasts a player 100 million purchases, so a long
            // run does not empty the balance.
            admin.AddCoins(pid, 1000000000);
            admin.GrantItem(pid, "CardBack3");
        }
    }
    // The core was built on a reference to the store, so it goes first; the store goes next,
    // before its directory is deleted.
    ~Rig() {
        core.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }
    // Sends one request and parses the reply. Token is left out of the frame when empty, as for a
    // sign-in.
    Json Call(const std::string& op, Json body, const std::string& token = {}) {
        Json req{{"Id", ++id}, {"Op", op}, {"Body", std::move(body)}};
        if (!token.empty()) req["Token"] = token;
        return Json::parse(core->Receive(req.dump()));
    }
    // Builds the same request as Call but returns its text unsent. The benchmarks call this inside
    // their timed loops, so their figures include building and serialising the frame.
    std::string Frame(const std::string& op, Json body, const std::string& token = {}) {
        Json req{{"Id", ++id}, {"Op", op}, {"Body", std::move(body)}};
        if (!token.empty()) req["Token"] = token;
        return req.dump();
    }
};

// Built on first use and kept until exit. The library may run a benchmark function several times
// to settle its iteration count; the accounts are still made once, and data written by one
// benchmark stays for the next.
Rig& TheRig() {
    static Rig rig;
    return rig;
}

// Searches the raw text for the quoted key, which costs no parse. The message is cut to 200
// characters because a reply can be long.
void Check(benchmark::State& state, const std::string& reply) {
    if (reply.find("\"Error\"") != std::string::npos) state.SkipWithError(reply.substr(0, 200).c_str());
}

// The accounts already exist, so this times a returning player's sign-in although CreateAccount is
// set.
void BM_CustomIdSignInWithPayload(benchmark::State& state) {
    Rig& rig = TheRig();
    Json info = {{"Profile", true}, {"Locations", true}, {"BannedUntil", true}, {"Currency", true}, {"Statistics", true},
                 {"TitleData", true}, {"AccountInfo", true}, {"UserData", true}, {"Inventory", true}};
    int i = 0;
    for (auto _ : state) {
        std::string frame = rig.Frame("LoginWithCustomId",
                                      {{"CustomId", "device-" + std::to_string(i++ % kPlayers)}, {"CreateAccount", true}, {"InfoRequest", info}});
        std::string reply = rig.core->Receive(frame);
        benchmark::DoNotOptimize(reply);
        // The counter was raised while the frame was built, so 1 means the first reply; later
        // replies are not searched.
        if (i == 1) Check(state, reply);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CustomIdSignInWithPayload)->Unit(benchmark::kMicrosecond);

// Writes the counter as the value, so a player's stored text changes from one visit to the next.
void BM_DataWrite(benchmark::State& state) {
    Rig& rig = TheRig();
    int i = 0;
    for (auto _ : state) {
        const std::string& token = rig.tokens[static_cast<std::size_t>(i % kPlayers)];
        std::string frame = rig.Frame("UpdateUserData", {{"Data", {{"Shelem_XP", std::to_string(i)}, {"Shelem_Level", "7"}}}, {"Permission", "Public"}}, token);
        std::string reply = rig.core->Receive(frame);
        benchmark::DoNotOptimize(reply);
        if (i++ == 0) Check(state, reply);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataWrite)->Unit(benchmark::kMicrosecond);

void BM_Purchase(benchmark::State& state) {
    Rig& rig = TheRig();
    int i = 0;
    for (auto _ : state) {
        const std::string& token = rig.tokens[static_cast<std::size_t>(i % kPlayers)];
        std::string frame = rig.Frame("PurchaseItem", {{"ItemId", "CardBack3"}, {"Price", 10}, {"VirtualCurrency", "CN"}}, token);
        std::string reply = rig.core->Receive(frame);
        benchmark::DoNotOptimize(reply);
        if (i++ == 0) Check(state, reply);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Purchase)->Unit(benchmark::kMicrosecond);

// The argument is the number of rows asked for, 1 or 100, which separates the fixed cost of a
// request from the cost per row.
void BM_BoardRead(benchmark::State& state) {
    Rig& rig = TheRig();
    int i = 0;
    for (auto _ : state) {
        const std::string& token = rig.tokens[static_cast<std::size_t>(i % kPlayers)];
        std::string frame = rig.Frame("GetLeaderboard", {{"StatisticName", "MonthlyShelem8"}, {"StartPosition", 0}, {"MaxResultsCount", state.range(0)}}, token);
        std::string reply = rig.core->Receive(frame);
        benchmark::DoNotOptimize(reply);
        if (i++ == 0) Check(state, reply);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoardRead)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
