// A single-player table under a signed-in gateway: the entry fee leaves the backend wallet, and
// the rewards of the game reach the gateway and its stored copies.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "core/data/AbstractDataManager.h"
#include "core/util/Utils.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"

namespace gatewaytest {
namespace {

class TableUnderGatewayTest : public GatewayRig {
protected:
    // The coin delta the gateway keeps for a refused change; 0 without one.
    static int StoredDelta(Player& p) {
        engine::App::Scope s(*p.app);
        if (!p.app->prefs().HasKey(Keys::Coin)) return 0;
        return std::stoi(AES::DecryptString(p.app->prefs().GetString(Keys::Coin)));
    }
    // The signed amounts of the coin changes sent, in order.
    static std::vector<int> CoinRequests(const std::vector<std::pair<std::string, Json>>& sent) {
        std::vector<int> out;
        for (const auto& [op, body] : sent) {
            if (op.find("VirtualCurrency") == std::string::npos) continue;
            EXPECT_EQ(body.value("VirtualCurrency", ""), "CN");
            out.push_back(op == "SubtractUserVirtualCurrency" ? -body.value("Amount", 0) : body.value("Amount", 0));
        }
        return out;
    }
    void Record(Player& p) {
        auto sent = std::make_shared<std::vector<std::pair<std::string, Json>>>();
        engine::App::Scope s(*p.app);
        backend::Client::For(*p.app).OnRequest.Add([sent](const std::string& op, const Json& b) { sent->emplace_back(op, b); });
        recorded_ = sent;
    }
    std::shared_ptr<std::vector<std::pair<std::string, Json>>> recorded_;
};

TEST_F(TableUnderGatewayTest, SinglePlayerGameChargesTheFeeAndReportsRewards) {
    Player& p = AddApp("table");
    engine::App::Scope scope(*p.app);
    p.app->device().uniqueIdentifier = "table-player";
    const std::string id = Admin().CreateAccount({.customId = "table-player", .displayName = "Sara"});
    Admin().SetUserData(id, "Hokm_XP", "10", true);
    Admin().SetUserData(id, "Hokm_Level", "10", true);
    Admin().AddCoins(id, 1000);
    Utils::AppVersion() = "Hokm1.0";
    p.app->prefs().SetInt(Keys::EndScore, 0);  // a game of 3 points
    Record(p);
    PlayFabGateway& g = MakeGateway(p);
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    Settle();
    ASSERT_EQ(g.Data.Coin, 1000);
    ASSERT_EQ(g.GetLevel(), 10);

    // What the lobby does before it opens a single-player table.
    g.ResetTrophyAndXP();
    g.AddCoin(-Utils::GameCoin());
    EXPECT_EQ(g.Data.Coin, 970) << "the wallet shows the fee at once";
    Hokm::Game* game = Hokm::BuildSinglePlayerScene(*p.app);
    Step();
    Settle();
    EXPECT_EQ(CoinRequests(*recorded_), std::vector<int>{-30});
    EXPECT_EQ(Admin().Balance(id), 970);
    EXPECT_EQ(StoredDelta(p), 0);
    EXPECT_TRUE(g.InGame);
    EXPECT_EQ(p.Sent("GetLeaderboardAroundPlayer"), 1) << "a table asks for the own league entry";

    // A round that ends the game: 7-0 against the hakem at an end score of 3.
    AbstractDataManager& d = *game->DataManager;
    d.SetCurrentLeader(1);
    d.Data->Team1Score = 7;
    d.Data->Team2Score = 0;
    game->gameState = GameState::RoundFinished;
    game->GameFlow();
    EXPECT_EQ(game->gameState, GameState::GameFinished);
    ASSERT_TRUE(RunUntil([&] { return game->IsGameFinished; }, 6)) << "the end of the game follows the round";
    EXPECT_GT(g.NewTrophy, 0);
    EXPECT_GT(g.NewXP, 0);
    EXPECT_TRUE(g.EarnRewards);
    EXPECT_EQ(AES::DecryptString(p.app->prefs().GetString(Keys::TrophyEarn)), std::to_string(g.NewTrophy));
    EXPECT_EQ(AES::DecryptString(p.app->prefs().GetString(Keys::XPEarn)), std::to_string(g.NewXP));
    EXPECT_EQ(p.app->log().Count(engine::LogType::Exception), 0u);
}

// A refused coin change is kept as the delta and sent with the next change; a delta and an
// opposite change cancel out without a request.
TEST_F(TableUnderGatewayTest, RefusedChargeIsSentWithTheNextChange) {
    Player& p = AddApp("delta");
    PlayFabGateway& g = MakeGateway(p);
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    Settle();
    Record(p);
    engine::App::Scope s(*p.app);
    auto& client = backend::Client::For(*p.app);
    // The service does not answer the next change.
    const auto refuseNext = [&](const char* op) { client.ForceNextError(op, Code::ServiceUnavailable); };

    refuseNext("SubtractUserVirtualCurrency");
    g.AddCoin(-40);
    Settle();
    EXPECT_EQ(StoredDelta(p), -40);
    EXPECT_EQ(p.Count("Unable to Set Coin Currency", engine::LogType::Warning), 1);
    EXPECT_TRUE(p.messages.empty()) << "a coin change is never shown as a failure";

    refuseNext("AddUserVirtualCurrency");
    g.AddCoin(100);
    Settle();
    EXPECT_EQ(StoredDelta(p), 60) << "the refused -40 went with the +100";

    g.AddCoin(-60);
    Settle();
    EXPECT_EQ(StoredDelta(p), 0);
    EXPECT_EQ(CoinRequests(*recorded_), (std::vector<int>{-40, 60})) << "no request for a change that cancels out";

    // A credit the backend never allows (coins come from its functions) is dropped, not kept to
    // swallow the next spend.
    Admin().AddCoins(g.PlayFabID, 100);
    g.Data.Coin = 100;
    g.AddCoin(500);
    Settle();
    EXPECT_EQ(StoredDelta(p), 0);
    EXPECT_EQ(g.Data.Coin, 100);
    g.AddCoin(-30);
    Settle();
    EXPECT_EQ(CoinRequests(*recorded_), (std::vector<int>{-40, 60, 500, -30}));
    EXPECT_EQ(Admin().Balance(g.PlayFabID), 70);
    EXPECT_EQ(g.Data.Coin, 70);
    EXPECT_EQ(StoredDelta(p), 0);

    // A delta that does not decrypt is dropped.
    p.app->prefs().SetString(Keys::Coin, "not-aes");
    g.AddCoin(0);
    EXPECT_FALSE(p.app->prefs().HasKey(Keys::Coin));
    EXPECT_EQ(p.Count("Can't decrypt player coin", engine::LogType::Error), 1);
    EXPECT_EQ(CoinRequests(*recorded_).size(), 4u);
}

}  // namespace
}  // namespace gatewaytest
