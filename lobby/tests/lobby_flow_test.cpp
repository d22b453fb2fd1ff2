// From the start screen through the guest sign-in to the lobby of the chosen game, and what
// the start screen refuses.
#include "lobby/tests/LobbyRig.h"

#include "core/util/Utils.h"
#include "platform/backend/Client.h"

namespace {

using lobbytest::LobbyRig;

TEST_F(LobbyRig, ThreePlayersSignInAsGuestsAndMeetInTheLobby) {
    for (int i = 0; i < 3; ++i) AddApp("player" + std::to_string(i));
    // The choice waits for the sign-in.
    Step(1);
    EXPECT_EQ(Shown(0, "GameChoice"), nullptr);
    for (std::size_t i = 0; i < 3; ++i) ToLobby(i);
    // All three are waited for together, because the label checked below has to read exactly "3
    // players online" on each client, which needs the last arrival to be counted too.
    ASSERT_TRUE(RunUntil([&] {
        for (std::size_t i = 0; i < 3; ++i)
            if (!Shown(i, "PlayersOnlineObject")) return false;
        return true;
    }));
    RunFor(1);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        PlayFabGateway* gw = Gateway(i);
        ASSERT_NE(gw, nullptr);
        ASSERT_FALSE(gw->PlayFabID.empty());
        // The networking service knows the player by the backend session, not by a claim.
        EXPECT_EQ(P(i).client().UserId(), gw->PlayFabID);
        // The expected string is the game's name directly followed by 1.0, so a ToLobby call that
        // names no game has to end in Shelem.
        EXPECT_EQ(P(i).client().AppVersion(), "Shelem1.0");
        LobbyMainPanel* lobby = Lobby(i);
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->CurrentPanel, "RoomListPanel");
        EXPECT_FALSE(lobby->Loading);
        EXPECT_EQ(lobby->UserName->text, P(i).client().NickName());
        EXPECT_EQ(lobby->PlayersOnline->text, "3 players online");
        EXPECT_NE(Shown(i, "TopPanel"), nullptr);
        EXPECT_NE(Shown(i, "MainMenuButtons"), nullptr);
        EXPECT_EQ(Shown(i, "Picture"), nullptr) << "the intro has faded";
        // The first logged error is added to the failure message. The empty check keeps front()
        // from being called on an empty list.
        EXPECT_EQ(P(i).log->Errors(), 0) << (P(i).log->Texts(engine::LogType::Error).empty()
                                                 ? ""
                                                 : P(i).log->Texts(engine::LogType::Error).front());
    }
    EXPECT_NE(Gateway(0)->PlayFabID, Gateway(1)->PlayFabID);
}

TEST_F(LobbyRig, TheSpinnerShowsOnlyWhileTheSignInTakesLong) {
    AddApp("slow");
    // The sign-in's answer is held: it hangs until released.
    In(0, [&] { backend::Client::For(*P(0).app).HoldNext("LoginWithCustomId"); });
    // The two waits bracket the moment: at 6.0 s the spinner must still be hidden, and at 6.5 s it
    // must be showing.
    RunFor(6.0);
    EXPECT_EQ(Shown(0, "LoadingRotate"), nullptr) << "not before about 6.2 s";
    RunFor(0.5);
    EXPECT_NE(Shown(0, "LoadingRotate"), nullptr);
    In(0, [&] { backend::Client::For(*P(0).app).Release(); });
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") != nullptr; }));
    EXPECT_EQ(Shown(0, "LoadingRotate"), nullptr);
    EXPECT_FALSE(In(0, [] { return PlayFabOperation::ID(); }).empty());
    // A missing label is read as an empty string, which cannot match the ID just shown to be
    // non-empty. The check then fails normally instead of dereferencing null.
    EXPECT_EQ(Shown(0, "PlayerID") ? In(0, [&] { return Shown(0, "PlayerID")->GetComponent<ui::Text>()->text; }) : "",
              In(0, [] { return PlayFabOperation::ID(); }));
}

TEST_F(LobbyRig, AVersionTheTitleDataDoesNotAcceptKeepsThePlayerOnTheUpdatePanel) {
    struct Case {
        const char* versions;
        bool refused;
    };
    // The running version is 1.0. The first list has it with spaces around it, so entries must be
    // trimmed before comparing. The second has only the neighbours 0.9 and 1.1, so the list must
    // be matched entry by entry and not as a range.
    for (const Case& c : {Case{" 0.9 , 1.0 ,1.1", false}, Case{"0.9,1.1", true}}) {
        SCOPED_TRACE(c.versions);
        Admin().SetTitleData("GameVersionAndroid", c.versions);
        Admin().SetTitleData("DownloadURL", "https://example.org/cardtable.apk");
        // Taken before AddApp, the size is the index the new app will get: 0 for the first case
        // and 1 for the second. The earlier app stays in the rig.
        const std::size_t i = players.size();
        AddApp("v" + std::to_string(i));
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "GameChoice") != nullptr; }));
        EXPECT_EQ(Shown(i, "UpdatePanel") != nullptr, c.refused);
        EXPECT_EQ(Shown(i, "DirectDownloadButton") != nullptr, c.refused);
        // Press runs in both cases, but its result matters only for the accepted version, since
        // the update panel may stand in the way of the refused one.
        ASSERT_TRUE(Press(i, "ShelemButton") || c.refused);
        // The refused case also clicks the button component directly, going around Press. Even a
        // click that reaches the button must leave the player in StartScene.
        if (c.refused) In(i, [&] { Shown(i, "ShelemButton")->GetComponent<ui::Button>()->Click(); });
        RunFor(3);
        EXPECT_EQ(P(i).app->activeScene(), c.refused ? "StartScene" : "Lobby");
    }
}

TEST_F(LobbyRig, OfflineTheStartScreenOffersTheTablesAgainstTheBots) {
    AddApp("offline", [](engine::App& a) { a.device().internetReachable = false; });
    // The sign-in's answer is held and never released in this test, so the offline panel has to
    // appear without any reply, whether success or failure.
    In(0, [&] { backend::Client::For(*P(0).app).HoldNext("LoginWithCustomId"); });
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "OfflinePanel") != nullptr; }, 5));
    ASSERT_TRUE(Press(0, "SoloHokmButton"));
    ASSERT_TRUE(RunUntil([&] { return P(0).app->activeScene() == "SinglePlayerHokm"; }, 5));
    // Starting the Hokm table must also switch the current game, which the rest of the code asks
    // for through Utils.
    EXPECT_FALSE(In(0, [] { return Utils::IsItShelem(); }));
}

}  // namespace

namespace {

// The terms of use are offered from level 10 of either game until accepted.
TEST_F(LobbyRig, TheTermsAreOfferedFromLevelTenUntilAccepted) {
    struct Case {
        const char* level;
        bool accepted;
        bool offered;
    };
    // Level 9 is just below the limit and level 10 exactly on it. The third case repeats level 10
    // with the acceptance stored, so only that can keep the terms away.
    const std::vector<Case> cases = {{"9", false, false}, {"10", false, true}, {"10", true, false}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.level) + (c.accepted ? " accepted" : ""));
        AddApp("t" + std::to_string(i), [&](engine::App& a) {
            // The account is created under the device's own identifier before the guest sign-in
            // runs, so the sign-in finds this account with its level instead of making a new one.
            const std::string id = Admin().CreateAccount({.customId = a.device().uniqueIdentifier});
            Admin().SetUserData(id, "Hokm_XP", "0", false);
            // Only the Hokm level is set, which shows that one game at level 10 is enough.
            Admin().SetUserData(id, "Hokm_Level", c.level, false);
            // Acceptance lives in the device's preferences, not in the account's data.
            if (c.accepted) a.prefs().SetString(Keys::TermsAndCondition, "Accepted");
        });
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "GameChoice") != nullptr; }));
        EXPECT_EQ(Shown(i, "TermsAndConditions") != nullptr, c.offered);
        if (c.offered) {
            ASSERT_TRUE(Press(i, "AcceptButton"));
            // Accepting stores the same value that the third case starts with, so a later start on
            // this device would be in that case's position.
            EXPECT_EQ(P(i).app->prefs().GetString(Keys::TermsAndCondition, ""), "Accepted");
            EXPECT_EQ(Shown(i, "TermsAndConditions"), nullptr);
        }
    }
}

// Without a stored language the choice is asked for, and the sign-in goes on meanwhile.
TEST_F(LobbyRig, WithoutAStoredLanguageTheStartScreenAsksForOne) {
    AddApp("new", [](engine::App& a) { a.prefs().DeleteKey(Keys::Language); });
    // The game choice appears while the language question is still unanswered, which shows that
    // the sign-in did not wait for it.
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") != nullptr; }));
    ASSERT_NE(Shown(0, "LanguagePanel"), nullptr);
    ASSERT_TRUE(Press(0, "FarsiButton"));
    EXPECT_EQ(P(0).app->prefs().GetInt(Keys::Language), 2);
    EXPECT_EQ(Shown(0, "LanguagePanel"), nullptr);
    // The label of a button already on screen has to change as well, without the scene being
    // loaded again.
    EXPECT_EQ(Shown(0, "ShelemButton")->GetComponent<ui::Button>()->buttonText, "\u0634\u0644\u0645");
}

}  // namespace

namespace {

// A ban notice from the gateway stands on the start screen's error panel; no game choice follows.
TEST_F(LobbyRig, ABannedPlayerReadsTheNoticeOnTheStartScreen) {
    AddApp("banned", [&](engine::App& a) {
        const std::string id = Admin().CreateAccount({.customId = a.device().uniqueIdentifier});
        // The time passed is kStart plus 3 * 86400 = 259200 seconds, three days on, so the ban is
        // still in force during the few seconds this test runs.
        Admin().Ban(id, "cheating", lobbytest::kStart + 3 * 86400);
    });
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "ErrorPanel") != nullptr; }, 10));
    const std::string text = Shown(0, "ErrorText")->GetComponent<ui::Text>()->text;
    EXPECT_NE(text.find("suspended"), std::string::npos) << text;
    // The notice alone does not prove the sign-in stopped. Ten more seconds would let a late game
    // choice appear.
    RunFor(10);
    EXPECT_EQ(Shown(0, "GameChoice"), nullptr);
}

}  // namespace
