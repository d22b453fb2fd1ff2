// What the table needs of its neighbours: the scene loader, the single-player options, the
// cosmetic choices and the chat hub's instance.
#include <gtest/gtest.h>

#include "core/constants/Keys.h"
#include "core/presentation/AudioManger.h"
#include "core/services/CosmeticChoice.h"
#include "core/services/LevelLoader.h"
#include "core/services/SinglePlayerOptions.h"
#include "testing/table_test_support.h"

using namespace tabletest;

namespace {

// The scenes here only write their names to loads, so a test can check which scene was loaded and
// how often, while the two animators show the triggers the loader fired.
class LoaderTest : public ::testing::Test {
protected:
    engine::App app{Options()};
    // The scope is declared after the app, so it is entered once the app exists and left before
    // the app is destroyed.
    engine::App::Scope scope{app};
    std::vector<std::string> loads;
    LevelLoader* loader = nullptr;
    ui::Animator* fade = nullptr;
    ui::Animator* battle = nullptr;

    void SetUp() override {
        app.log().echo = false;
        for (const char* s : {"Start", "Lobby", "SinglePlayerShelem"})
            app.RegisterScene(s, [this, s](engine::App&) { loads.push_back(s); });
        // LoadMenu stops the main music, so an audio manager has to exist before a test calls it.
        AudioManger::CreateDefault();
        loader = MakeLoader();
        fade = loader->FadeTransition.get();
        battle = loader->BattleTransition.get();
    }
    LevelLoader* MakeLoader() {
        auto* go = engine::GameObject::Create("LevelLoader");
        // The object stays inactive until both animators are assigned, so the loader does not
        // start up with empty fields.
        go->SetActive(false);
        auto* l = go->AddComponent<LevelLoader>();
        l->FadeTransition = Widget<ui::Animator>(go, "Fade");
        l->BattleTransition = Widget<ui::Animator>(go, "Battle");
        go->SetActive(true);
        return l;
    }
    void Run(float s) {
        // Rounding up and adding one frame makes sure that at least s seconds pass despite float
        // rounding; a time of exactly ten frames runs eleven.
        for (int i = 0; i < static_cast<int>(std::ceil(s / kFrame)) + 1; ++i) app.tick(kFrame);
    }
};

TEST_F(LoaderTest, TheFirstLoaderIsMainAndALaterOneGoes) {
    EXPECT_EQ(LevelLoader::main(), loader);
    LevelLoader* second = MakeLoader();
    // The later loader is marked for destruction at once but goes only with the tick, so main() is
    // checked again afterwards.
    EXPECT_TRUE(second->gameObject()->IsDestroying());
    app.tick(kFrame);
    EXPECT_EQ(LevelLoader::main(), loader);
}

TEST_F(LoaderTest, LoadMenuFadesWaitsTwoSecondsAndSurvivesTheLoad) {
    AudioManger::instance()->MainMusic->Play();
    loader->LoadMenu();
    EXPECT_FALSE(AudioManger::instance()->MainMusic->isPlaying());
    EXPECT_TRUE(loader->Loading);
    EXPECT_EQ(fade->triggerHistory, std::vector<std::string>{"FadeOut"});
    // The run stops just short of the two-second wait, and the 0.2 seconds below carry it over the
    // end.
    Run(1.9f);
    EXPECT_TRUE(loads.empty());
    // If this second call restarted the wait, the lobby would not be loaded 0.2 seconds later. If
    // it queued another load, the three-second run further down would show a second entry.
    loader->LoadMenu();  // during the load: only the music stops
    Run(0.2f);
    EXPECT_EQ(loads, std::vector<std::string>{"Lobby"});
    EXPECT_EQ(fade->triggerHistory, (std::vector<std::string>{"FadeOut", "FadeIn"}));
    EXPECT_FALSE(loader->Loading);
    EXPECT_EQ(LevelLoader::main(), loader);  // kept across the load
    Run(3);
    EXPECT_EQ(loads.size(), 1u);

    // Once Loading is false again the same loader accepts a new request, this time for another
    // scene.
    loader->LoadSinglePlayer("SinglePlayerShelem");
    Run(2.1f);
    EXPECT_EQ(loads.back(), "SinglePlayerShelem");
}

TEST_F(LoaderTest, UnloadingTheBattleScreenSwapsItsTriggers) {
    // FadeOut is set first, so the test can tell that unloading clears the old trigger as well as
    // setting the new one.
    battle->SetTrigger("FadeOut");
    loader->UnLoadMultiPlayer();
    EXPECT_FALSE(battle->GetTrigger("FadeOut"));
    EXPECT_TRUE(battle->GetTrigger("FadeIn"));
}

TEST_F(LoaderTest, ReturnToLobbyGoesThroughTheLoader) {
    LevelLoader::ReturnToLobby();
    EXPECT_TRUE(loader->Loading);
    Run(2.1f);
    EXPECT_EQ(loads, std::vector<std::string>{"Lobby"});
}

TEST(LoaderlessTest, ATableOpenedAloneLoadsTheLobbyDirectlyOrStays) {
    engine::App app(Options());
    engine::App::Scope scope(app);
    LogProbe log(app);
    // With neither a loader nor a lobby scene the call only warns and the table stays. Once the
    // scene is registered, the same call loads it within one tick, without the fade and its wait.
    LevelLoader::ReturnToLobby();  // no lobby in this app
    EXPECT_EQ(log.Warnings("No scene loader"), 1);
    int lobby = 0;
    app.RegisterScene("Lobby", [&](engine::App&) { ++lobby; });
    LevelLoader::ReturnToLobby();
    app.tick(kFrame);
    EXPECT_EQ(lobby, 1);
}

// Each test gets a fresh app, so choices stored by one test are not seen by the next.
class OptionsTest : public ::testing::Test {
protected:
    engine::App app{Options()};
    engine::App::Scope scope{app};
};

TEST_F(OptionsTest, NothingStoredIsANormalTableOfTheThirdEndScoreInModern) {
    EXPECT_FALSE(SinglePlayerOptions::IsJoker());
    EXPECT_FALSE(SinglePlayerOptions::IsNares());
    EXPECT_EQ(SinglePlayerOptions::EndScoreIndex(), 2);
    EXPECT_EQ(SinglePlayerOptions::GetScoreType(), ScoreType::Modern);
}

TEST_F(OptionsTest, GameModeChoiceKeepsOneFlagAtMost) {
    struct Case {
        int value;
        bool joker, nares;
    };
    // Value 1 means joker, 2 means nares, and anything else, such as 0 or the unknown 7, clears
    // both.
    for (const Case& c : std::vector<Case>{{1, true, false}, {2, false, true}, {0, false, false}, {7, false, false}}) {
        // Both modes are chosen before each case, so a flag that the final choice failed to clear
        // would show.
        SinglePlayerOptions::OnGameModeChange(1);
        SinglePlayerOptions::OnGameModeChange(2);
        SinglePlayerOptions::OnGameModeChange(c.value);
        EXPECT_EQ(SinglePlayerOptions::IsJoker(), c.joker) << c.value;
        EXPECT_EQ(SinglePlayerOptions::IsNares(), c.nares) << c.value;
    }
    SinglePlayerOptions::OnGameModeChange(1);
    // The flag is stored as the text "True", not as a number, so other readers of this key must
    // expect that form.
    EXPECT_EQ(app.prefs().GetString(Keys::IsJoker), "True");
}

TEST_F(OptionsTest, StoredIndexesOutsideTheTablesReadAsTheDefaults) {
    LogProbe log(app);
    SinglePlayerOptions::OnEndScoreChange(3);
    SinglePlayerOptions::OnScoreTypeChange(0);
    EXPECT_EQ(SinglePlayerOptions::EndScoreIndex(), 3);
    EXPECT_EQ(SinglePlayerOptions::GetScoreType(), ScoreType::Classic);
    SinglePlayerOptions::OnEndScoreChange(9);
    SinglePlayerOptions::OnScoreTypeChange(-4);
    EXPECT_EQ(SinglePlayerOptions::EndScoreIndex(), 2);
    EXPECT_EQ(SinglePlayerOptions::GetScoreType(), ScoreType::Modern);
    // Two errors over the whole test: one for 9 and one for -4, none for the valid 3 and 0.
    EXPECT_EQ(log.Errors(), 2);
}

TEST_F(OptionsTest, ResetKeepsTheScoreType) {
    SinglePlayerOptions::OnGameModeChange(1);
    SinglePlayerOptions::OnEndScoreChange(0);
    // Classic differs from the default Modern, so finding it after Reset proves that the score
    // type was kept and not merely set back.
    SinglePlayerOptions::OnScoreTypeChange(0);
    SinglePlayerOptions::Reset();
    EXPECT_FALSE(SinglePlayerOptions::IsJoker());
    EXPECT_EQ(SinglePlayerOptions::EndScoreIndex(), 2);
    EXPECT_EQ(SinglePlayerOptions::GetScoreType(), ScoreType::Classic);
}

TEST_F(OptionsTest, CosmeticChoicesAreKeptPerGame) {
    Utils::AppVersion() = "Shelem_1.0";
    CosmeticChoice::SelectBackGround(3);
    CosmeticChoice::SelectCardBack(4);
    CosmeticChoice::SelectCardFront(5);
    EXPECT_EQ(app.prefs().GetInt(Keys::BackGroundChoiceShelem), 3);
    EXPECT_EQ(app.prefs().GetInt(Keys::CardBackChoiceShelem), 4);
    EXPECT_EQ(app.prefs().GetInt(Keys::CardFrontChoiceShelem), 5);
    EXPECT_FALSE(app.prefs().HasKey(Keys::BackGroundChoiceHokm));
    // The key is picked from the version at the moment of the call, so changing the version
    // redirects later choices to the other game.
    Utils::AppVersion() = "Hokm_1.0";
    EXPECT_STREQ(CosmeticChoice::CardFrontKey(), Keys::CardFrontChoiceHokm);

    // The arguments are background, card front and card back. A bundle writes to both games at
    // once, whichever is running, so the Shelem background goes from 3 to 2 and the Hokm one
    // appears.
    CosmeticChoice::StoreBundle(2, 0, 7);
    EXPECT_EQ(app.prefs().GetInt(Keys::BackGroundChoiceShelem), 2);
    EXPECT_EQ(app.prefs().GetInt(Keys::BackGroundChoiceHokm), 2);
    EXPECT_EQ(app.prefs().GetInt(Keys::CardFrontChoiceShelem), 5);  // 0 leaves the choice alone
    EXPECT_FALSE(app.prefs().HasKey(Keys::CardFrontChoiceHokm));
    EXPECT_EQ(app.prefs().GetInt(Keys::CardBackChoiceHokm), 7);
}

TEST_F(OptionsTest, AHubThatGoesAwayStopsBeingTheInstance) {
    {
        HubFake hub;
        RizaDuzi::instance() = &hub;
        hub.BufferInvite("Ali", "A", "R", 1, 2, 3, 1);
        EXPECT_EQ(hub.InviteBuffer.size(), 1u);
    }
    EXPECT_EQ(RizaDuzi::instance(), nullptr);
}

}  // namespace
