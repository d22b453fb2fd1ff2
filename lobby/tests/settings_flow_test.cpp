// The settings page from the lobby's footer on apps that keep their storage on disk: the choices
// survive a restart of the app; deleting the account waits for the service, then this device
// forgets it and the app quits; the next start offers to keep the account, which withdraws it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "lobby/tests/LobbyRig.h"
#include "platform/backend/Client.h"
#include "platform/backend/ErrorCode.h"

namespace lobbytest {
namespace {

namespace fs = std::filesystem;

class SettingsFlowTest : public LobbyRig {
protected:
    SettingsFlowTest() {
        dir = fs::temp_directory_path() / ("cardtable-settings-flow-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~SettingsFlowTest() override {
        for (auto& p : players) {
            p->log.reset();
            p->app.reset();
        }
        players.clear();
        fs::remove_all(dir);
    }

    // The app of this device, started on its stored preferences and secure storage (English
    // when no language is stored yet); it is players[0] from then on.
    Player& Start() {
        if (!players.empty()) {
            // The old run ends: nothing of it steps any more.
            cluster = engine::Cluster();
            cluster.fastForward = true;
            players[0]->log.reset();
            players[0]->app.reset();
            players.clear();
        }
        auto p = std::make_unique<Player>();
        p->app = std::make_unique<engine::App>(engine::AppOptions{.name = "device",
                                                                  .prefsPath = (dir / "prefs").string(),
                                                                  .securePath = (dir / "secure").string(),
                                                                  .echoLog = false});
        engine::App& a = *p->app;
        p->log = std::make_unique<LogProbe>(a);
        services.Attach(a);
        {
            engine::App::Scope s(a);
            a.device().uniqueIdentifier = "device-1";
            if (!a.prefs().HasKey(Keys::Language)) a.prefs().SetInt(Keys::Language, 1);
            // The sound service, as the app places it before its first scene.
            AudioManger::CreateDefault();
            RegisterScenes(a);
            a.LoadScene(SelectGame::SceneName);
        }
        cluster.Add(a);
        players.push_back(std::move(p));
        return *players.back();
    }
    bool Flip(const std::string& name) {
        engine::GameObject* go = Shown(0, name);
        if (!go) return false;
        return In(0, [&] {
            auto* t = go->GetComponent<ui::Toggle>();
            return t && t->Click();
        });
    }
    bool Has(const char* key) {
        return In(0, [&] { return P(0).app->prefs().HasKey(key); });
    }
    fs::path dir;
};

TEST_F(SettingsFlowTest, ChoicesSurviveARestart) {
    Start();
    ToLobby(0);
    const std::string id = Gateway(0)->PlayFabID;
    ASSERT_TRUE(Press(0, "SettingsButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "SettingPanel") != nullptr; }, 2));
    ASSERT_TRUE(Press(0, "SoundOn"));
    ASSERT_TRUE(Press(0, "MusicOn"));
    ASSERT_TRUE(Flip("PrePlayerToggle"));
    ASSERT_TRUE(Press(0, "EnglishFlag"));
    RunFor(1);
    EXPECT_TRUE(In(0, [] { return AudioManger::instance() && AudioManger::instance()->MuteSound; }));
    EXPECT_EQ(In(0, [] { return Localization::Default().CurrentLanguage; }), Language::Farsi);

    Start();
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") != nullptr; })) << "no game choice";
    EXPECT_EQ(Gateway(0)->PlayFabID, id) << "the same guest";
    EXPECT_EQ(In(0, [] { return Localization::Default().CurrentLanguage; }), Language::Farsi);
    EXPECT_TRUE(Has("Sound"));
    EXPECT_TRUE(Has("Music"));
    EXPECT_TRUE(Has("PrefabKey13"));
    ASSERT_TRUE(Press(0, "ShelemButton"));
    ASSERT_TRUE(RunUntil([&] { return InLobby(0); }));
    EXPECT_TRUE(In(0, [] { return AudioManger::instance() && AudioManger::instance()->MuteSound && AudioManger::instance()->MuteMusic; }));
    ASSERT_TRUE(Press(0, "SettingsButton"));
    RunFor(1);
    EXPECT_NE(Shown(0, "SoundOff"), nullptr);
    EXPECT_EQ(Shown(0, "SoundOn"), nullptr);
    EXPECT_NE(Shown(0, "MusicOff"), nullptr);
    EXPECT_NE(Shown(0, "FarsiFlag"), nullptr);
    EXPECT_TRUE(In(0, [&] { return Shown(0, "PrePlayerToggle")->GetComponent<ui::Toggle>()->isOn(); }));
}

TEST_F(SettingsFlowTest, DeletionWaitsForTheServiceThenTheNextStartMayKeepTheAccount) {
    Start();
    ToLobby(0);
    const std::string id = Gateway(0)->PlayFabID;
    ASSERT_TRUE(Press(0, "SettingsButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "SettingPanel") != nullptr; }, 2));
    ASSERT_TRUE(Flip("PrePlayerToggle"));
    // A new name takes the characters of the name fields only.
    SetLevel(0, 4);
    ASSERT_TRUE(Press(0, "EditNameButton"));
    auto* input = Shown(0, "UserNameInput")->GetComponent<ui::InputField>();
    In(0, [&] {
        input->SetText("");
        input->Type("Bad@Name!");
    });
    EXPECT_EQ(input->text(), "BadName");
    ASSERT_TRUE(Press(0, "CancelNameButton"));

    // A refused request leaves everything here as it was.
    In(0, [] { backend::Client::Get().ForceNextError("ExecuteFunction", backend::ErrorCode::ServiceUnavailable); });
    ASSERT_TRUE(Press(0, "DeleteAccountButton"));
    RunFor(1);
    EXPECT_FALSE(P(0).app->quitRequested());
    EXPECT_TRUE(Has("PrefabKey13"));
    EXPECT_TRUE(Has(Keys::Language));

    // While the answer is on its way nothing is cleared.
    In(0, [] { backend::Client::Get().HoldNext("ExecuteFunction"); });
    ASSERT_TRUE(Press(0, "DeleteAccountButton"));
    RunFor(1);
    EXPECT_FALSE(P(0).app->quitRequested());
    EXPECT_TRUE(Has("PrefabKey13"));
    In(0, [] { backend::Client::Get().Release(); });
    ASSERT_TRUE(RunUntil([&] { return P(0).app->quitRequested(); }, 5));
    EXPECT_FALSE(Has("PrefabKey13"));
    EXPECT_FALSE(Has(Keys::Language));
    EXPECT_TRUE(In(0, [&] { return P(0).app->secure().Get(Keys::DeviceId).has_value(); })) << "the guest id stays";

    // The next start on this device: the same guest, told its account is being deleted.
    Start();
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "DeletePanel") != nullptr; })) << "no deletion notice";
    EXPECT_EQ(Gateway(0)->PlayFabID, id);
    ASSERT_TRUE(Press(0, "CancelDeleteButton"));
    RunFor(1);
    EXPECT_EQ(Shown(0, "DeletePanel"), nullptr);

    // Withdrawn on the service: the start after that shows no notice.
    Start();
    ASSERT_TRUE(RunUntil([&] { return Gateway(0) && Gateway(0)->Ready && Gateway(0)->PlayFabID == id; }));
    RunFor(3);
    EXPECT_EQ(Shown(0, "DeletePanel"), nullptr);
}

}  // namespace
}  // namespace lobbytest
