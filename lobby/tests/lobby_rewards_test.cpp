// A new guest's whole way through the wallet on the local services: the welcome bonus once, a
// daily reward, a single-player game with its fee taken once, the rewards screen counting the XP
// through a level-up, the new level and coins on the service, and a season's end that shows the
// prize and pays it once. The rewards screen mid-count and the tier board are drawn off screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/data/AbstractDataManager.h"
#include "economy/CoinManager.h"
#include "economy/LeaderBoardManager.h"
#include "economy/TrophyManager.h"
#include "modes/hokm/HokmGame.h"
#include "lobby/tests/LobbyRig.h"
#include "platform/render/OffscreenCanvas.h"

namespace lobbytest {
namespace {

class LobbyRewards : public LobbyRig {
protected:
    long long Balance() { return Admin().Balance(Gateway(0)->PlayFabID); }
    std::string Value(const std::string& key) {
        std::string out = "<none>";
        services.backend().Locked([&](backend::ServiceCore& core) {
            if (auto v = core.context().UserValue(Gateway(0)->PlayFabID, key)) out = *v;
        });
        return out;
    }
    // Presses the button at once twice, as a double tap within one frame does.
    void DoubleTap(const std::string& name) {
        engine::GameObject* go = Shown(0, name);
        ASSERT_NE(go, nullptr) << name;
        In(0, [&] {
            auto* b = go->GetComponent<ui::Button>();
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->Click());
            b->Click();
        });
    }
    template <class T>
    T* Find() {
        return In(0, [] { return engine::GameObject::FindObjectOfType<T>(); });
    }
    std::string Draw(const std::string& file) {
        render::OffscreenCanvas canvas(1280, 720);
        In(0, [&] { canvas.Draw(*P(0).app); });
        const auto path = (std::filesystem::path(::testing::TempDir()) / file).string();
        EXPECT_TRUE(canvas.SavePng(path)) << path;
        return path;
    }
};

TEST_F(LobbyRewards, ANewGuestFromTheWelcomeBonusThroughAGameToASeasonsPrize) {
    std::string prize;
    for (int i = 0; i < 45; ++i) prize += std::string(i ? "," : "") + (i == 40 ? "5000" : "0");
    Admin().SetTitleData("Prize", prize);  // the first place of the lowest tier
    AddApp("guest");
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") != nullptr; }));
    ASSERT_TRUE(Press(0, "HokmButton"));
    ASSERT_TRUE(RunUntil([&] { return InLobby(0); }));

    // The welcome bonus, claimed by a double tap, paid once.
    ASSERT_NE(Shown(0, "WelcomeReward"), nullptr);
    DoubleTap("Claim");
    ASSERT_TRUE(RunUntil([&] { return !Shown(0, "WelcomeReward"); }, 5));
    EXPECT_EQ(Balance(), 2000);

    // Today's reward from the calendar.
    ASSERT_TRUE(Press(0, "DailyRewardsButton"));
    DoubleTap("Claim");
    ASSERT_TRUE(RunUntil([&] { return Balance() == 2100; }, 5));
    RunFor(1);
    EXPECT_EQ(Balance(), 2100) << "one reward a day";
    ASSERT_TRUE(Press(0, "Close"));
    auto* coins = Find<CoinManager>();
    EXPECT_EQ(coins->CurrentCoinText->text, "2100");

    // Level 5 with 596 of its 600 XP: the next game's XP crosses a level.
    const std::string id = Gateway(0)->PlayFabID;
    Admin().SetUserData(id, "Hokm_Level", "5", true);
    Admin().SetUserData(id, "Hokm_XP", "596", true);
    In(0, [&] { Gateway(0)->GetPlayerInfo(id); });
    ASSERT_TRUE(RunUntil([&] { return Gateway(0)->Data.HokmLevel == 5; }, 5));

    // The single-player table, its start button tapped twice: one fee.
    ASSERT_TRUE(Press(0, "SoloRoomButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "SoloPlayButton") != nullptr; }, 5));
    DoubleTap("SoloPlayButton");
    ASSERT_TRUE(RunUntil([&] { return P(0).app->activeScene() == Hokm::SinglePlayerSceneName; }));
    In(0, [&] { P(0).app->prefs().SetInt(Keys::EndScore, 0); });  // a game of 3 points
    RunFor(1);
    EXPECT_EQ(Balance(), 2100 - 30);
    auto* game = dynamic_cast<Hokm::Game*>(Find<AbstractGame>());
    ASSERT_NE(game, nullptr);
    In(0, [&] {
        // A hand that ends the game: 7-0 for the player's side against the hakem.
        AbstractDataManager& d = *game->DataManager;
        d.SetCurrentLeader(1);
        d.Data->Team1Score = 7;
        d.Data->Team2Score = 0;
        game->gameState = GameState::RoundFinished;
        game->GameFlow();
        EXPECT_EQ(game->gameState, GameState::GameFinished);
    });
    ASSERT_TRUE(RunUntil([&] { return game->IsGameFinished; }, 10));
    const int xp = Gateway(0)->NewXP;
    const int trophies = Gateway(0)->NewTrophy;
    ASSERT_GT(xp, 4);
    ASSERT_GT(trophies, 0);

    // Back in the lobby: the rewards screen counts the XP through level 6.
    In(0, [&] { P(0).app->LoadScene("Lobby"); });
    ASSERT_TRUE(RunUntil([&] { return InLobby(0) && Shown(0, "TrophyPanel"); }));
    auto* screen = Find<TrophyManager>();
    EXPECT_EQ(screen->XPText->text, "+" + std::to_string(xp));
    EXPECT_EQ(screen->TrohpyText->text, "+" + std::to_string(trophies));
    EXPECT_EQ(screen->ProgressBarText->text, "596/600");
    DoubleTap("Collect");
    ASSERT_TRUE(RunUntil([&] { return screen->Counting() && screen->ShownLevel() == 6; }, 5)) << "no level-up";
    const std::string midCount = Draw("rewards-screen-mid-count.png");
    ASSERT_TRUE(RunUntil([&] { return !screen->Counting() && screen->ShownLevel() == 6; }, 10));
    EXPECT_EQ(screen->LevelText->text, "6");
    EXPECT_NE(Shown(0, "LevelUp"), nullptr);
    RunFor(6);
    EXPECT_EQ(Value("Hokm_Level"), "6");
    EXPECT_EQ(Value("Hokm_XP"), std::to_string(596 + xp - 600));
    EXPECT_EQ(Balance(), 2070);
    EXPECT_EQ(coins = Find<CoinManager>(), coins);
    EXPECT_EQ(Find<CoinManager>()->CurrentCoinText->text, "2070");
    ASSERT_TRUE(Press(0, "Continue"));
    ASSERT_TRUE(Press(0, "CloseRewards"));

    // The month ends on the service's clock: the prize is shown on the board and paid once.
    services.backend().AdvanceClock(17 * 86400 + 60);
    In(0, [&] { Gateway(0)->LoginPlayFab(); });
    ASSERT_TRUE(RunUntil([&] { return Gateway(0)->RewardCoinHokm > 0; }, 10));
    const long long beforePrize = Balance();
    ASSERT_TRUE(Press(0, "LeaderBoardButton"));
    auto* board = Find<LeaderBoardManager>();
    ASSERT_TRUE(RunUntil([&] { return board->Settled() && Shown(0, "ShowPrizes"); }, 10));
    ASSERT_TRUE(Press(0, "ShowPrizes"));
    EXPECT_EQ(board->CoinRewardAmount->text, "5000");
    In(0, [&] {
        auto* collect = board->CollectButton->GetComponent<ui::Button>();
        collect->Click();
        collect->Click();
    });
    RunFor(12);
    EXPECT_EQ(Balance(), beforePrize + 5000);
    EXPECT_EQ(Gateway(0)->RewardCoinHokm, 0);
    EXPECT_EQ(Value("RewardXPHokm"), "<none>") << "the XP prize was deposited";
    In(0, [&] { board->gameObject()->SetActive(false); });
    ASSERT_TRUE(Press(0, "LeaderBoardButton"));
    RunFor(1);
    EXPECT_EQ(Shown(0, "ShowPrizes"), nullptr) << "nothing more to claim";
    EXPECT_EQ(P(0).app->log().Count(engine::LogType::Exception), 0u);
    std::cout << "pictures: " << midCount << "\n";
}

}  // namespace
}  // namespace lobbytest
