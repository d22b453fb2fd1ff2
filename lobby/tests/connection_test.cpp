// The lobby's networking connection: lost connections and their retries, the causes that stop
// them, offline, and the connection bar.
#include "lobby/tests/LobbyRig.h"

#include "core/presentation/Localization.h"

namespace {

using lobbytest::LobbyRig;

// These tests cut the app's connection through the local network service and then watch the lobby
// recover on its own while simulated time runs. They read the outcome from two places: how often
// the loading intro was restarted, and what the error panel says. Failures are armed before the
// drop or the button press that starts connecting, because otherwise the first attempt could get
// through.
class LobbyConnection : public LobbyRig {
protected:
    // The trigger history is not cleared between rounds, so the count adds up over the life of the
    // lobby: a second round of three intros reads as 6.
    int Intros() {
        int n = 0;
        for (const auto& t : Lobby(0)->LoadingImageAnimator->triggerHistory) n += t == "Reset";
        return n;
    }
    // An empty string stands for a hidden panel, which lets a wait poll for the first non-empty
    // text.
    std::string ErrorPanelText() {
        return Shown(0, "ErrorPanel") ? Lobby(0)->ErrorText->text : std::string();
    }
    // A count of -1 keeps attempts failing until another call replaces it, and 0 lets them through
    // again.
    void FailConnects(int count, net::DisconnectCause cause = net::DisconnectCause::ServerTimeout) {
        In(0, [&] { services.net().FailNextConnect(P(0).client(), cause, count); });
    }
    void Drop(net::DisconnectCause cause = net::DisconnectCause::ServerTimeout) {
        In(0, [&] { services.net().Drop(P(0).client(), cause); });
    }
    std::string Text(TranslateKey key) {
        return In(0, [&] { return Localization::Default().Translate(key); });
    }
};

// Drops 1 to 3 restart the intro, drops 4 to 8 are retried without it while NumberOfRegions goes
// from 1 to 5, and drop 9 raises it to 6 and ends in the maintenance text.
TEST_F(LobbyConnection, AfterAGoodConnectionThreeRetriesWithTheIntroFiveWithoutThenMaintenance) {
    AllToLobby(1);
    ASSERT_EQ(Intros(), 0);
    FailConnects(-1);
    Drop();
    ASSERT_TRUE(RunUntil([&] { return !ErrorPanelText().empty(); }, 60));
    EXPECT_EQ(ErrorPanelText(), Text(TranslateKey::ErrorMaintainance));
    EXPECT_EQ(Intros(), 3);
    EXPECT_EQ(Lobby(0)->NumDisconnect, 9) << "the ninth drop in a row";
    EXPECT_EQ(Lobby(0)->NumberOfRegions, 6);
    // Ten more seconds give a stray retry the time to show itself.
    RunFor(10);
    EXPECT_EQ(P(0).client().State(), net::ClientState::Disconnected) << "nothing more is tried";

    // The panel's retry connects again.
    FailConnects(0);
    ASSERT_TRUE(Press(0, "RetryButton"));
    ASSERT_TRUE(RunUntil([&] { return InLobby(0); }, 10));
    EXPECT_EQ(Shown(0, "ErrorPanel"), nullptr);
}

TEST_F(LobbyConnection, AGoodConnectionInBetweenResetsOnlyTheFirstCount) {
    AllToLobby(1);
    FailConnects(5);  // the drop and two failures with the intro, three more without, then one gets through
    Drop();
    // Waiting for NumberOfRegions first matters: straight after Drop the lobby may not have
    // reacted yet, and the next wait would pass on the old connection.
    ASSERT_TRUE(RunUntil([&] { return Lobby(0)->NumberOfRegions > 0; }, 60));
    ASSERT_TRUE(RunUntil([&] { return InLobby(0) && Lobby(0)->NumDisconnect == 0; }, 60));
    EXPECT_EQ(Intros(), 3);
    EXPECT_EQ(Lobby(0)->NumberOfRegions, 3);
    FailConnects(-1);
    Drop();
    ASSERT_TRUE(RunUntil([&] { return !ErrorPanelText().empty(); }, 60));
    EXPECT_EQ(Intros(), 6);
    // NumberOfRegions went on from 3, so drops 4 and 5 raise it to 4 and 5 and are retried, and
    // drop 6 raises it to 6 and stops.
    EXPECT_EQ(Lobby(0)->NumberOfRegions, 6) << "only two more without the intro this time";
}

TEST_F(LobbyConnection, BeforeTheFirstGoodConnectionOnlyTwoRetriesShowTheIntro) {
    AddApp("early");
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") != nullptr; }));
    // Armed while the game choice is still open, since pressing a game is what starts the first
    // connection.
    FailConnects(-1);
    ASSERT_TRUE(Press(0, "ShelemButton"));
    ASSERT_TRUE(RunUntil([&] { return !ErrorPanelText().empty(); }, 60));
    EXPECT_EQ(Intros(), 2);
    EXPECT_EQ(ErrorPanelText(), Text(TranslateKey::ErrorMaintainance));
}

TEST_F(LobbyConnection, CausesThatNoRetryMends) {
    struct Case {
        net::DisconnectCause cause;
        TranslateKey text;
        const char* notice;  // the administrator notice, when one goes out
    };
    for (const Case& c : {Case{net::DisconnectCause::InvalidAuthentication, TranslateKey::ErrorGeneric, nullptr},
                          Case{net::DisconnectCause::MaxUsersReached, TranslateKey::ErrorServerFull, "Maximum CCU has Reached"},
                          Case{net::DisconnectCause::InvalidRegion, TranslateKey::ErrorGeneric, "Invalid region"}}) {
        SCOPED_TRACE(net::ToString(c.cause));
        // A fresh cluster for each cause, so that counters, intros and log lines of the case
        // before cannot count here. Index 0 then means the new app, and fastForward has to be set
        // again on the new cluster.
        players.clear();
        cluster = engine::Cluster();
        cluster.fastForward = true;
        AllToLobby(1);
        Drop(c.cause);
        Frames(3);
        EXPECT_EQ(ErrorShown(0), Text(c.text));
        EXPECT_EQ(Intros(), 0);
        RunFor(5);
        EXPECT_EQ(P(0).client().State(), net::ClientState::Disconnected);
        if (c.notice) {
            EXPECT_TRUE(P(0).log->Has(c.notice));
        }
    }
}

TEST_F(LobbyConnection, OfflineTheLobbyOffersTheTableAgainstTheBotsAndRetriesNothing) {
    AllToLobby(1);
    // The default cause of Drop is one the lobby retries when online, so zero intros below show
    // that the missing internet alone stops the retries.
    P(0).app->device().internetReachable = false;
    Drop();
    Frames(3);
    EXPECT_EQ(ErrorPanelText(), Text(TranslateKey::ErrorOffline));
    RunFor(10);
    EXPECT_EQ(Intros(), 0);
    EXPECT_EQ(P(0).client().State(), net::ClientState::Disconnected);
    ASSERT_TRUE(Press(0, "ErrorSoloPlayButton"));
    ASSERT_TRUE(RunUntil([&] { return P(0).app->activeScene() == "SinglePlayerShelem"; }, 5));
}

TEST_F(LobbyConnection, TheConnectionBarNeverMovesBack) {
    AddApp("bar");
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "GameChoice") != nullptr; }));
    ASSERT_TRUE(Press(0, "ShelemButton"));
    // The lobby must exist before the loop, which reads its bar without a null check.
    ASSERT_TRUE(RunUntil([&] { return Lobby(0) != nullptr; }, 5));
    float last = 0;
    bool full = false;
    for (int f = 0; f < 600 && !InLobby(0); ++f) {
        Frames(1);
        const float v = Lobby(0)->LoadingBar->currentValue();
        // Standing still is allowed; a value below that of the frame before is not.
        EXPECT_GE(v, last);
        last = v;
        full = full || v >= 100;
    }
    EXPECT_TRUE(InLobby(0));
    EXPECT_FALSE(Lobby(0)->Loading);
    EXPECT_EQ(Shown(0, "LoadingBar"), nullptr);
}

}  // namespace
