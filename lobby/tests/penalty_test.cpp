// The leaver penalty: five minutes on the server clock from the lobby start that finds the mark.
#include "lobby/tests/LobbyRig.h"

#include "core/services/LevelLoader.h"
#include "lobby/LeaverPenalty.h"

namespace {

using lobbytest::LobbyRig;

TEST_F(LobbyRig, TheLeaverPenaltyRefusesTablesForFiveMinutesOfTheServerClock) {
    // The mark has to be in the preferences before the lobby starts, because it is the lobby's
    // start that turns it into a penalty.
    AddApp("leaver", [](engine::App& a) { a.prefs().SetString(Keys::Leaver, "1"); });
    ToLobby(0);
    SetLevel(0, 7);
    EXPECT_FALSE(P(0).app->prefs().HasKey(Keys::Leaver)) << "the mark became the penalty";
    const std::string stored = P(0).app->prefs().GetString(Keys::LeaverPenalty, "");
    // 10 characters of date, the T, 8 of time, the dot, 7 digits of fraction and the Z make 28.
    ASSERT_EQ(stored.size(), 28u) << stored;  // yyyy-MM-ddTHH:mm:ss.fffffffZ
    const auto end = Lobby(0)->PenaltyTime;
    // Whole division by ten accepts 290 to 299 seconds left. That leaves room for the time spent
    // since the penalty was set, while a full 300 would give 30 and fail.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(end - Gateway(0)->Now).count() / 10, 29)
        << "about five minutes from the server's now";

    // A device clock set ahead lifts nothing: the gateway keeps the server's time.
    In(0, [&] { Gateway(0)->DeviceClock = [] { return LeaverPenalty::Clock::now() + std::chrono::hours(2); }; });
    for (const char* button : {"FriendlyTableButton", "ProTableButton", "SoloRoomButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(Press(0, button));
        // The text ends at the first digit of the minutes, so "04:58" and "04:41" both match and
        // the check doesn't hang on the exact second.
        EXPECT_NE(ErrorShown(0).find("You left a game before its end. You can play again in 0"), std::string::npos)
            << ErrorShown(0);
        EXPECT_EQ(Shown(0, "ShelemCreateRoomPanel"), nullptr);
        EXPECT_EQ(Shown(0, "ShelemSoloRoom"), nullptr);
        // Closes the message and goes back, so that the next button is tried from the same state
        // and can't pass on an old message.
        In(0, [&] {
            Lobby(0)->ErrorDialog->CloseWindow();
            Lobby(0)->OnBackButtonClicked();
        });
    }
    EXPECT_EQ(P(0).app->activeScene(), "Lobby");

    // Back in the lobby (after a game, or a restart) the stored end holds.
    In(0, [&] { LevelLoader::main()->LoadMenu(); });
    // Equality with the first end shows that loading the lobby again neither restarts the five
    // minutes nor drops them.
    ASSERT_TRUE(RunUntil([&] { return InLobby(0) && Lobby(0)->PenaltyTime == end; }, 10));
    // 210 of the 300 seconds pass here, which leaves at most 90. The text then starts with 01: as
    // long as the steps before took no more than half a minute.
    RunFor(3.5 * 60);
    ASSERT_TRUE(Press(0, "FriendlyTableButton"));
    EXPECT_NE(ErrorShown(0).find("in 01:"), std::string::npos) << ErrorShown(0);
    In(0, [&] { Lobby(0)->ErrorDialog->CloseWindow(); });
    EXPECT_EQ(Shown(0, "ShelemCreateRoomPanel"), nullptr);

    // Together with the 210 seconds above this makes 300 since the end was read, so the penalty
    // has run out.
    RunFor(90);
    ASSERT_TRUE(Press(0, "FriendlyTableButton"));
    EXPECT_EQ(ErrorShown(0), "");
    EXPECT_NE(Shown(0, "ShelemCreateRoomPanel"), nullptr);
}

TEST_F(LobbyRig, AStoredPenaltyThatDoesNotReadIsNoPenalty) {
    // Plain words, a date with month 13 and hour 99, an empty value, and a bare count of seconds
    // instead of a date.
    const std::vector<std::string> bad = {"garbage", "2027-13-45T99:00:00.0000000Z", "", "1799971500"};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        AddApp("p" + std::to_string(i), [&](engine::App& a) { a.prefs().SetString(Keys::LeaverPenalty, bad[i]); });
        ToLobby(i);
        EXPECT_FALSE(In(i, [&] { return Lobby(i)->PenaltyActive(); }));
        // The unreadable value is removed as well as ignored, so a later start doesn't meet it
        // again. It is logged once.
        EXPECT_FALSE(P(i).app->prefs().HasKey(Keys::LeaverPenalty));
        EXPECT_EQ(P(i).log->Errors("leaver penalty"), 1);
        ASSERT_TRUE(Press(i, "FriendlyTableButton"));
        EXPECT_NE(Shown(i, "ShelemCreateRoomPanel"), nullptr);
    }
}

TEST(LeaverPenaltyForm, TheRoundTripFormReadsBack) {
    // 1234567 microseconds are 1.234567 seconds, and the form writes seven digits of fraction, so
    // a zero follows: 01.2345670.
    const auto t = LeaverPenalty::Clock::from_time_t(1799971200) + std::chrono::microseconds(1234567);
    const std::string text = LeaverPenalty::Format(t);
    EXPECT_EQ(text, "2027-01-15T00:00:01.2345670Z");
    EXPECT_EQ(LeaverPenalty::Parse(text), t);
    // A form with a local offset, as another build may have stored it.
    EXPECT_EQ(LeaverPenalty::Parse("2027-01-15T03:30:01.2345670+03:30"), t);
    EXPECT_EQ(LeaverPenalty::Remaining(t + std::chrono::seconds(299), t), "04:59");
    // Three seconds past the end the remainder stops at zero instead of turning negative.
    EXPECT_EQ(LeaverPenalty::Remaining(t, t + std::chrono::seconds(3)), "00:00");
}

}  // namespace
