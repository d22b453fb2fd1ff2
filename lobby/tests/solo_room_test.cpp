// The lobby's single-player panel: its choices reach the stored preferences the tables read.
#include "lobby/tests/LobbyRig.h"

#include "core/services/SinglePlayerOptions.h"
#include "lobby/SoloRoom.h"

namespace {

using lobbytest::LobbyRig;

// Walks one visit to the panel in order: old choices dropped on entry, each new choice checked in
// the preferences, then Play loads the table scene.
TEST_F(LobbyRig, TheSinglePlayerPanelStartsFromTheDefaultsAndStoresTheChoices) {
    AddApp("solo", [](engine::App& a) {
        // Choices of an earlier visit: the game type and end score go, the score type stays.
        a.prefs().SetString(Keys::IsJoker, "True");
        a.prefs().SetInt(Keys::EndScore, 3);
        a.prefs().SetInt(Keys::ScoreType, 0);
    });
    ToLobby(0);
    ASSERT_TRUE(Press(0, "SoloRoomButton"));
    Frames(2);
    ASSERT_NE(Shown(0, "ShelemSoloRoom"), nullptr);
    auto& prefs = P(0).app->prefs();
    // Nothing has been chosen yet, so these keys went merely by entering the lobby and opening the
    // panel.
    EXPECT_FALSE(prefs.HasKey(Keys::IsJoker));
    EXPECT_FALSE(prefs.HasKey(Keys::EndScore));
    EXPECT_EQ(prefs.GetInt(Keys::ScoreType), 0);

    // Looks the selector up afresh on each call and dereferences it unchecked, so the named object
    // must be on screen.
    auto selector = [&](const char* name) { return Shown(0, name)->GetComponent<ui::HorizontalSelector>(); };
    In(0, [&] { selector("SoloGameMode")->SetIndex(1); });
    EXPECT_EQ(prefs.GetString(Keys::IsJoker, ""), "True");
    EXPECT_EQ(selector("SoloEndScore")->items[0].itemTitle, "400") << "Joker's end scores";
    // Modes exclude each other by key: moving from 1 to 2 removes IsJoker, sets IsNares and
    // changes the first end score from 400 to 365.
    In(0, [&] { selector("SoloGameMode")->SetIndex(2); });
    EXPECT_FALSE(prefs.HasKey(Keys::IsJoker));
    EXPECT_EQ(prefs.GetString(Keys::IsNares, ""), "True");
    EXPECT_EQ(selector("SoloEndScore")->items[0].itemTitle, "365");
    In(0, [&] {
        selector("SoloEndScore")->SetIndex(0);
        selector("SoloScoreType")->SetIndex(1);
    });
    // The preference holds the position in the list, not the score: 0 here while the item reads
    // 365.
    EXPECT_EQ(prefs.GetInt(Keys::EndScore), 0);
    EXPECT_EQ(prefs.GetInt(Keys::ScoreType), 1);
    EXPECT_TRUE(In(0, [] { return SinglePlayerOptions::IsNares(); }));

    ASSERT_TRUE(Press(0, "SoloPlayButton"));
    ASSERT_TRUE(RunUntil([&] { return P(0).app->activeScene() == "SinglePlayerShelem"; }, 5));
}

TEST_F(LobbyRig, HokmsSinglePlayerPanelHasNoEndScore) {
    AddApp("solo");
    ToLobby(0, "Hokm");
    ASSERT_TRUE(Press(0, "SoloRoomButton"));
    ASSERT_NE(Shown(0, "HokmSoloRoom"), nullptr);
    // Checked after the panel is known to be open, so null means the selector is absent, not
    // merely late.
    EXPECT_EQ(Shown(0, "SoloEndScore"), nullptr);
    EXPECT_EQ(Shown(0, "SoloGameMode"), nullptr);
    ASSERT_TRUE(Press(0, "SoloBackButton"));
    EXPECT_NE(Shown(0, "RoomListPanel"), nullptr);
    EXPECT_EQ(Shown(0, "HokmSoloRoom"), nullptr);
}

}  // namespace
