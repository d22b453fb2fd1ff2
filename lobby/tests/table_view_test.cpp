// Inside a lobby table, driven through its widgets with several apps: chairs chosen by the
// players, readiness, the host's start and a whole online game played by the apps' bots back to
// the lobby; the master's kick, which the service enforces; what the table honours only from
// its master; and the table drawn off screen in English and Persian.
#include "lobby/tests/LobbyRig.h"

#include <filesystem>

#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/util/Utils.h"
#include "economy/ProfilePanelOperations.h"
#include "lobby/PlayerListEntry.h"
#include "core/animation/HokmCardAnimator.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/MultiplayerGame.h"
#include "platform/render/OffscreenCanvas.h"

namespace {

using lobbytest::LobbyRig;

// Fixture whose helpers all take the index of an app and look at the table as that app shows it,
// so one fact, such as who holds a chair, can be checked separately on each member's screen.
// Values pass between the apps through their network clients, so a test presses in one app and
// then runs frames until the others show the result.
class TableView : public LobbyRig {
protected:
    // The child of that name under the shown object `parent`, when it is shown.
    engine::GameObject* ShownUnder(std::size_t i, const std::string& parent, const std::string& name) {
        engine::GameObject* p = Shown(i, parent);
        if (!p) return nullptr;
        // Depth-first search that stops at an inactive object together with everything below it,
        // so a child left active under a hidden parent is not found. It is a std::function because
        // the lambda has to call itself.
        std::function<engine::GameObject*(engine::GameObject*)> walk = [&](engine::GameObject* go) -> engine::GameObject* {
            if (!go->activeSelf()) return nullptr;
            if (go->name == name) return go;
            for (auto& c : go->children())
                if (auto* f = walk(c.get())) return f;
            return nullptr;
        };
        return walk(p);
    }
    bool PressUnder(std::size_t i, const std::string& parent, const std::string& name) {
        engine::GameObject* go = ShownUnder(i, parent, name);
        return go && In(i, [&] { return go->GetComponent<ui::Button>()->Click(); });
    }
    std::string Nick(std::size_t i) { return P(i).client().NickName(); }
    // Players with names of their own, to the lobby of one game.
    void NamedToLobby(const std::vector<std::string>& names, const std::string& game = "Shelem",
                      const std::vector<int>& languages = {}) {
        // All the accounts are made before any app goes to the lobby. An app beyond the end of
        // `languages` keeps the language it would have anyway.
        for (std::size_t i = 0; i < names.size(); ++i)
            AddApp(names[i], [&](engine::App& a) {
                // The account is tied to the device identifier of this app; the nickname check
                // below proves that the app really signed in with it.
                Admin().CreateAccount({.customId = a.device().uniqueIdentifier, .displayName = names[i]});
                if (i < languages.size()) a.prefs().SetInt(Keys::Language, languages[i]);
            });
        // The apps enter one after another. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        for (std::size_t i = 0; i < names.size(); ++i) {
            ToLobby(i, game);
            ASSERT_EQ(Nick(i), names[i]);
        }
    }
    // The kick button of member j's entry on i's table, when it is shown.
    ui::Button* KickButtonOf(std::size_t i, std::size_t j) {
        // The entries are keyed by actor number, not by app index. A null result covers three
        // cases: no entry for that member, an empty entry, and a kick button that is hidden.
        auto it = Lobby(i)->PlayerListEntries.find(Actor(j));
        if (it == Lobby(i)->PlayerListEntries.end() || !it->second) return nullptr;
        ui::Button* b = it->second->KickButton.get();
        return b && b->gameObject()->activeInHierarchy() ? b : nullptr;
    }
    bool PressKick(std::size_t i, std::size_t j) {
        ui::Button* b = KickButtonOf(i, j);
        return b && In(i, [&] { return b->Click(); });
    }
    int Actor(std::size_t i) { return P(i).client().LocalPlayer().ActorNumber; }
    // False means either hidden or disabled, so a test that cares which of the two it is has to
    // check Shown as well.
    bool Interactable(std::size_t i, const std::string& name) {
        engine::GameObject* go = Shown(i, name);
        return go && go->GetComponent<ui::Button>()->interactable;
    }
    // Chair s as app i displays it; an empty text means a free chair.
    std::string ChairName(std::size_t i, int s) { return Lobby(i)->ChairNames[s]->text; }
    // Reads the mark's own active flag, so the answer does not depend on whether the panel around
    // it is shown.
    bool ReadyMark(std::size_t i, int s) { return Lobby(i)->ChairsReady[s]->activeSelf(); }

    // Player 0 makes a friendly table of the running game; the others come in.
    std::string FriendlyTable(std::size_t members, const std::function<void()>& settings = {}) {
        // EXPECT is used throughout this helper because ASSERT cannot be used in a function that
        // returns a value. A failure here is recorded and the steps go on.
        EXPECT_TRUE(Press(0, "FriendlyTableButton"));
        // The explanation does not have to appear, so it is closed only when it is there.
        if (Shown(0, "FriendlyTableInfo")) {
            EXPECT_TRUE(Press(0, "OkButton"));
        }
        // Runs between opening the form and pressing Create, the moment when the selectors are on
        // screen and can still shape the new table.
        if (settings) settings();
        EXPECT_TRUE(Press(0, "CreateButton"));
        EXPECT_TRUE(RunUntil([&] { return P(0).client().InRoom() && Shown(0, "InsideRoomPanel"); }, 10));
        const std::string room = P(0).client().CurrentRoom()->Name;
        // Each member joins only after the one before it has its table panel, so the order of
        // arrival equals the app index. Tests rely on this, for example when the earlier of two
        // members wins a chair.
        for (std::size_t i = 1; i < members; ++i) {
            In(i, [&] { P(i).client().JoinRoom(room); });
            EXPECT_TRUE(RunUntil([&] { return Shown(i, "InsideRoomPanel") != nullptr; }, 10)) << i;
        }
        // `members` counts the host too: with 3, apps 0 to 2 must each list three entries. Without
        // this wait a test could look up an entry that has not yet reached some app.
        EXPECT_TRUE(RunUntil([&] {
            for (std::size_t i = 0; i < members; ++i)
                if (Lobby(i)->PlayerListEntries.size() != members) return false;
            return true;
        }, 10));
        return room;
    }
};

// The longest path of the suite: sit, get ready, start, play and return. The order matters, since
// the start needs everybody seated to be ready and the coin check needs a balance read before the
// start.
TEST_F(TableView, FourPlayersChooseChairsGetReadyAndTheHostsStartPlaysAGameBackToTheLobby) {
    NamedToLobby({"Shirin", "Dariush", "Kamran", "Leila"}, "Hokm");
    for (std::size_t i = 0; i < 4; ++i) {
        SetLevel(i, 6);
        // What the lobby publishes on entry, as it would have with this level.
        In(i, [&] { P(i).client().SetLocalPlayerProperties({{PhotonVar::PlayerLevel, 6}}); });
        // The apps' bots play every seat.
        P(i).app->sceneLoaded.Add([](const std::string& name) {
            // The handler is called with the name of whichever scene was loaded, so others are
            // passed over. It is added before the table exists, to be in place when the game scene
            // arrives.
            if (name != Hokm::MultiPlayerSceneName) return;
            if (auto* parts = Hokm::MultiPlayerSceneParts::Find()) {
                parts->animator->Enabled = false;
                parts->game->AutoPlay = true;
            }
        });
    }
    const std::string room = FriendlyTable(4, [&] {
        // A game to three, at the fastest speed.
        In(0, [&] {
            // Index 0 is the game to three; the check of the total scores after the game depends
            // on this choice.
            Shown(0, "EndScore")->GetComponent<ui::HorizontalSelector>()->SetIndex(0);
            Shown(0, "GameSpeed")->GetComponent<ui::HorizontalSelector>()->SetIndex(2);
        });
    });

    // Members, not seated: pictures and rank badges in the list; only the host may kick or start.
    ASSERT_TRUE(RunUntil([&] {
        // Waits only for the property to exist on each app's own player; its value is checked
        // further down.
        for (std::size_t i = 0; i < 4; ++i)
            if (!P(i).client().LocalPlayer().CustomProperties.Contains(LobbyVar::PLAYER_READY)) return false;
        return true;
    }, 2));
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Shown(i, "PlayerReadyButton"), nullptr);
        EXPECT_EQ(Shown(i, "StandButton"), nullptr);
        EXPECT_NE(Shown(i, "FriendlyTableObjects"), nullptr);
        EXPECT_EQ(Shown(i, "ProTableObjects"), nullptr);
        EXPECT_EQ(Shown(i, "StartGameButton") != nullptr, i == 0);
        for (std::size_t j = 0; j < 4; ++j) {
            PlayerListEntry* e = Lobby(i)->PlayerListEntries.at(Actor(j)).get();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->PlayerNameText->text, Nick(j));
            EXPECT_EQ(e->PlayFabId, Gateway(j)->PlayFabID);
            EXPECT_EQ(e->PlayerLevel, 6);
            EXPECT_EQ(e->Rank->sprite, "Rank/0");
            // On the host's screen three of the four entries have the button, all but its own; on
            // the other three screens none has.
            EXPECT_EQ(e->KickButton->gameObject()->activeSelf(), i == 0 && j != 0) << j;
        }
        for (int s = 0; s < 4; ++s) EXPECT_EQ(ChairName(i, s), "");
        const net::Hashtable& mine = P(i).client().LocalPlayer().CustomProperties;
        // The fallback of true is the failing answer, so a value that cannot be read as a bool
        // does not pass for "not ready".
        EXPECT_TRUE(mine.Contains(LobbyVar::PLAYER_READY) && !mine.Get(LobbyVar::PLAYER_READY).AsBool(true)) << "not ready";
    }
    EXPECT_FALSE(Interactable(0, "StartGameButton")) << "nobody is seated";

    // Two players claim one chair in the same frame: the earlier member keeps it.
    ASSERT_TRUE(Press(1, "Chair0"));
    ASSERT_TRUE(Press(3, "Chair0"));
    // App 2 took no part in the dispute, so its view shows what the table settled on, while the
    // two flags show that both claimants agree with it.
    ASSERT_TRUE(RunUntil([&] { return ChairName(2, 0) == Nick(1) && !Lobby(3)->IAmSeated && Lobby(1)->IAmSeated; }, 5));
    // A few more frames, so that a late message that reversed the outcome would show up in the
    // checks below.
    Frames(5);
    EXPECT_FALSE(P(3).client().LocalPlayer().CustomProperties.Contains(PhotonVar::POSITION));
    EXPECT_EQ(Shown(3, "PlayerReadyButton"), nullptr) << "stood up again";
    // A taken chair takes no second member.
    ASSERT_TRUE(Press(3, "Chair0"));
    // Nothing is supposed to change, so there is no condition to wait for and a fixed number of
    // frames is run instead.
    Frames(5);
    EXPECT_FALSE(Lobby(3)->IAmSeated);
    // Chairs of the players' choosing, not of their arrival.
    const std::array<int, 4> chair{2, 0, 3, 1};
    // The array maps app index to chair: app 0 takes chair 2, app 2 chair 3 and app 3 chair 1. App
    // 1 is left out because it already holds chair 0 from the dispute.
    for (std::size_t i : {0u, 2u, 3u}) ASSERT_TRUE(Press(i, "Chair" + std::to_string(chair[i])));
    // Sixteen comparisons, every chair on every screen, so no app may lag behind when the
    // readiness steps begin.
    ASSERT_TRUE(RunUntil([&] {
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                if (ChairName(i, chair[j]) != Nick(j)) return false;
        return true;
    }, 5));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Lobby(i)->IAmSeated) << i;
        EXPECT_NE(Shown(i, "PlayerReadyButton"), nullptr) << i;
        EXPECT_NE(Shown(i, "StandButton"), nullptr) << i;
    }
    // Chair 0 belongs to app 1 by now, so the host must see a picture other than the one for a
    // free chair.
    EXPECT_NE(Lobby(0)->ChairPicturesImage[0]->sprite, "Picture/EmptySpot");

    // Ready one by one; the host may start only once every seated member is.
    for (std::size_t i : {1u, 2u, 3u}) {
        ASSERT_TRUE(Press(i, "PlayerReadyButton"));
        ASSERT_TRUE(RunUntil([&] { return ReadyMark(0, chair[i]) && ReadyMark(3, chair[i]); }, 5)) << i;
        // Holds on all three rounds: even when apps 1, 2 and 3 are ready, the host sits on chair 2
        // unready and blocks its own start.
        EXPECT_FALSE(Interactable(0, "StartGameButton")) << "the host is not ready";
    }
    EXPECT_FALSE(ReadyMark(1, chair[0]));
    EXPECT_FALSE(Press(0, "StartGameButton")) << "a disabled button takes no press";
    // Standing up takes the mark away; sitting down again starts unready.
    ASSERT_TRUE(Press(2, "StandButton"));
    ASSERT_TRUE(RunUntil([&] { return ChairName(0, chair[2]).empty(); }, 5));
    EXPECT_FALSE(ReadyMark(0, chair[2]));
    // The app's own flag has to fall along with the mark on the others' screens; otherwise its
    // next press of the ready button would start from the wrong state.
    EXPECT_FALSE(Lobby(2)->isPlayerReady);
    ASSERT_TRUE(Press(2, "Chair" + std::to_string(chair[2])));
    ASSERT_TRUE(RunUntil([&] { return ChairName(0, chair[2]) == Nick(2); }, 5));
    EXPECT_FALSE(ReadyMark(0, chair[2]));
    ASSERT_TRUE(Press(2, "PlayerReadyButton"));
    ASSERT_TRUE(Press(0, "PlayerReadyButton"));
    ASSERT_TRUE(RunUntil([&] { return Interactable(0, "StartGameButton"); }, 5));
    // The start button flashes while it may be pressed.
    const float before = Lobby(0)->StartButton->color.a;
    Frames(3);
    EXPECT_LT(Lobby(0)->StartButton->color.a, before);

    // Read before the start, so that the check after the game sees exactly the fee of 30 and no
    // other movement of this account's coins.
    const long long balance = Admin().Balance(Gateway(1)->PlayFabID);
    ASSERT_TRUE(Press(0, "StartGameButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(2, "BattleScreen") != nullptr; }, 5));
    // Leaves time for the panels to change on all four apps, since the wait above looked only at
    // app 2.
    Frames(30);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Shown(i, "InsideRoomPanel"), nullptr) << i;
        EXPECT_EQ(Shown(i, "LeaveButton"), nullptr) << i;
    }
    EXPECT_TRUE(services.net().FindRoom(room)->props.Get(LobbyVar::Started).AsBool(false));
    // Each app loads the game scene for itself, so all four are polled and not just the host.
    ASSERT_TRUE(RunUntil([&] {
        for (std::size_t i = 0; i < 4; ++i)
            if (P(i).app->activeScene() != Hokm::MultiPlayerSceneName) return false;
        return true;
    }, 15));
    // Chosen chairs are the seats of the game.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(services.net().FindRoom(room)->props.Get(PhotonVar::Players + std::to_string(i)).AsString(), Nick(i))
            << "the list shows the seated in member order";

    // The bots play it to its end; each player goes back with the score window's OK.
    auto finished = [&](std::size_t i) {
        // Find runs inside In so that it looks in the scene of app i. While the scene parts are
        // not there the game counts as unfinished, which keeps the poll from using a null pointer.
        return In(i, [] {
            auto* parts = Hokm::MultiPlayerSceneParts::Find();
            return parts && parts->game->IsGameFinished;
        });
    };
    // The limit is 14400 seconds, four hours, room for a whole game played by the bots; the wait
    // ends as soon as all four have finished.
    ASSERT_TRUE(RunUntil([&] { return finished(0) && finished(1) && finished(2) && finished(3); }, 4 * 3600));
    EXPECT_EQ(Admin().Balance(Gateway(1)->PlayFabID), balance - 30) << "the table took the fee";
    In(0, [] {
        auto* parts = Hokm::MultiPlayerSceneParts::Find();
        // Only the better of the two totals is checked, as one side reaching three is enough to
        // end the game.
        EXPECT_GE(std::max(parts->data->GetTotalScore(0, true), parts->data->GetTotalScore(1, true)), 3) << "a game to three";
    });
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(Gateway(i)->NewXP, 0);
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "OK") != nullptr; }, 30));
        ASSERT_TRUE(Press(i, "OK"));
    }
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(RunUntil([&] { return InLobby(i); }, 20));
        EXPECT_NE(Shown(i, "TrophyPanel"), nullptr) << "the rewards wait to be collected";
        // Checked a second time after the return: the experience gained must survive the change of
        // scene, because the lobby still has to hand it out.
        EXPECT_GT(Gateway(i)->NewXP, 0);
        // The message shows the first logged error. The test for an empty list comes first because
        // the text is built from front(), which needs at least one element.
        EXPECT_EQ(P(i).log->Errors(), 0) << (P(i).log->Texts(engine::LogType::Error).empty()
                                                 ? ""
                                                 : P(i).log->Texts(engine::LogType::Error).front());
    }
}

// Goes through three layers in turn: a member's forged call that changes nothing, the master's
// kick as the apps see it, and the service's refusal when the kicked player asks again.
TEST_F(TableView, AKickedPlayerLeavesAndCannotComeBackToThatTable) {
    NamedToLobby({"Shirin", "Dariush", "Kamran"});
    const std::string room = FriendlyTable(3);
    // The member to be kicked sits down first, so that the test can also see its chair become
    // free.
    ASSERT_TRUE(Press(1, "Chair1"));
    ASSERT_TRUE(RunUntil([&] { return ChairName(0, 1) == Nick(1); }, 5));

    // Only the master's call is honoured.
    In(2, [&] { P(2).client().Rpc("KickUserRPC", net::RpcTarget::All, {net::Value(Actor(1))}); });
    // An ignored call gives nothing to wait for, so some frames pass before checking that app 1 is
    // still at the table with all three listed.
    Frames(10);
    EXPECT_TRUE(P(1).client().InRoom());
    EXPECT_EQ(Lobby(1)->PlayerListEntries.size(), 3u);

    ASSERT_TRUE(PressKick(0, 1));
    ASSERT_TRUE(RunUntil([&] { return InLobby(1); }, 10));
    EXPECT_EQ(ErrorShown(1), "You have been removed from the table.");
    // The kicked app remembers the table by its room name. The list is static, so it is read
    // inside In to get the one of app 1.
    EXPECT_EQ(In(1, [] { return LobbyMainPanel::ForbiddenList(); }), std::vector<std::string>{room});
    ASSERT_TRUE(RunUntil([&] { return Lobby(0)->PlayerListEntries.size() == 2 && Lobby(2)->PlayerListEntries.size() == 2; }, 5));
    EXPECT_EQ(ChairName(0, 1), "") << "the kicked member's chair is free";
    EXPECT_EQ(ChairName(2, 1), "");
    // The ban is kept by account and not by actor number or nickname, so joining again as a new
    // member does not get around it.
    EXPECT_EQ(services.net().FindRoom(room)->kicked, std::set<std::string>{Gateway(1)->PlayFabID});

    // The service keeps it out, whichever way it asks.
    int refused = 0;
    // `refused` stays 0 until a refusal arrives, which is what the wait below uses to tell an
    // answer from none.
    P(1).client().OnJoinRoomFailed.Add([&](int code, const std::string&) { refused = code; });
    // Calls the network client directly and not through the lobby's widgets, so the refusal that
    // comes back is the service's own.
    In(1, [&] { P(1).client().JoinRoom(room); });
    ASSERT_TRUE(RunUntil([&] { return refused != 0; }, 5));
    EXPECT_EQ(refused, net::ErrorCode::KickedFromRoom);
    // One more second, so that a join completing after the refusal would be noticed in the counts.
    RunFor(1);
    EXPECT_FALSE(P(1).client().InRoom());
    EXPECT_EQ(services.net().FindRoom(room)->activePlayers, 2);
    EXPECT_EQ(Lobby(0)->PlayerListEntries.size(), 2u);
}

// Sends the same call twice, first from a member and then from the master, with identical
// arguments, so the sender is the only thing that can explain the different outcome.
TEST_F(TableView, TheStartAndTheKickAreHonouredOnlyFromTheMaster) {
    AllToLobby(3);
    const std::string room = FriendlyTable(3, [&] { In(0, [&] { Lobby(0)->AllowSpectate = false; }); });
    ASSERT_TRUE(Press(1, "Chair0"));
    // Now app 1 has a chair and app 2 has none, the difference that the master's start acts on.
    ASSERT_TRUE(RunUntil([&] { return Lobby(1)->IAmSeated; }, 5));
    // A member's "GameHasStarted" changes nothing.
    In(1, [&] { P(1).client().Rpc("GameHasStarted", net::RpcTarget::All, {net::Value(30), net::Value(false)}); });
    Frames(10);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(Shown(i, "InsideRoomPanel"), nullptr) << i;
        EXPECT_EQ(Shown(i, "BattleScreen"), nullptr) << i;
    }
    // The master's, with watching forbidden: the member without a chair goes back to the lobby,
    // the seated one and the master go on.
    In(0, [&] { P(0).client().Rpc("GameHasStarted", net::RpcTarget::All, {net::Value(30), net::Value(false)}); });
    // App 2 is the one to wait for, as it has the longest way to go. The host has no chair either,
    // yet stays because it is the master, which leaves two active players.
    ASSERT_TRUE(RunUntil([&] { return InLobby(2); }, 10));
    EXPECT_TRUE(P(0).client().InRoom());
    EXPECT_TRUE(P(1).client().InRoom());
    EXPECT_NE(Shown(1, "BattleScreen"), nullptr);
    EXPECT_EQ(services.net().FindRoom(room)->activePlayers, 2);
}

// One table serves all the cases, so an allowed start is read from the button and never pressed; a
// real start would end the table for the cases after it.
TEST_F(TableView, AFriendlyTableStartsOnlyWhenEverySeatedMemberIsReady) {
    AllToLobby(3);
    FriendlyTable(3);
    // What one member publishes in a case; `ready` has no effect while `chair` is -1.
    struct Member {
        int chair;  // -1: not seated
        bool ready;
    };
    struct Case {
        const char* what;
        std::array<Member, 3> members;  // the host first
        bool allowed;
    };
    // The rule behind the table: at least one member is seated, and every seated one is ready.
    // Members without a chair do not count, the host included, so a host who only watches can
    // start a game between two ready players.
    const std::vector<Case> cases = {
        {"nobody seated", {{{-1, false}, {-1, false}, {-1, false}}}, false},
        {"two seated, one ready", {{{-1, false}, {0, true}, {1, false}}}, false},
        {"two seated, both ready", {{{-1, false}, {0, true}, {1, true}}}, true},
        {"one seated and ready, one watching", {{{-1, false}, {2, true}, {-1, false}}}, true},
        {"the host seated and not ready", {{{3, false}, {2, true}, {1, true}}}, false},
        {"all three seated and ready", {{{3, true}, {2, true}, {1, true}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < 3; ++i) {
            const Member& m = c.members[i];
            net::Hashtable props;
            // A null value stands for no chair. Both keys are written for every member in every
            // case, so nothing carries over from the case before.
            props[PhotonVar::POSITION] = m.chair < 0 ? net::Value() : net::Value(m.chair);
            props[LobbyVar::PLAYER_READY] = m.chair < 0 ? net::Value() : net::Value(m.ready);
            // Sets the properties directly, without pressing chairs, so each case reaches its
            // state in one step whatever the previous one was.
            In(i, [&] { P(i).client().SetLocalPlayerProperties(props); });
        }
        Frames(5);
        EXPECT_EQ(Interactable(0, "StartGameButton"), c.allowed);
        // Asked of a member, the check answers false even in the cases where the table may start.
        for (std::size_t i = 1; i < 3; ++i) EXPECT_FALSE(In(i, [&] { return Lobby(i)->CheckPlayersReady(); })) << "not the master";
        // Nothing happens on a press before the table may start.
        if (!c.allowed) {
            // Calls the handler itself, since a press on a disabled button would not reach it. The
            // handler has to refuse on its own account.
            In(0, [&] { Lobby(0)->OnStartGameButtonClicked(); });
            Frames(3);
            EXPECT_FALSE(P(0).client().CurrentRoom()->CustomProperties.Get(LobbyVar::Started).AsBool(false));
        }
    }
    // A switch of the scene lets the master start at any time.
    for (std::size_t i = 0; i < 3; ++i)
        In(i, [&] { P(i).client().SetLocalPlayerProperties({{PhotonVar::POSITION, net::Value()}, {LobbyVar::PLAYER_READY, net::Value()}}); });
    Frames(5);
    // With all chairs given up the normal rule says no, so the yes after the next line can come
    // only from the switch.
    EXPECT_FALSE(In(0, [&] { return Lobby(0)->CheckPlayersReady(); }));
    Lobby(0)->AllowGameStart = true;
    EXPECT_TRUE(In(0, [&] { return Lobby(0)->CheckPlayersReady(); }));
}

// The host's duties must pass on as a whole: the start button, the kick buttons, the entry in the
// table list and the right to start.
TEST_F(TableView, WhenTheHostLeavesTheNewMasterHostsTheTable) {
    NamedToLobby({"Shirin", "Dariush", "Kamran"});
    const std::string room = FriendlyTable(3);
    // A member's picture opens the profile card of that member.
    ASSERT_NE(Lobby(2)->PlayerListEntries.at(Actor(1)), nullptr);
    engine::GameObject* picture = Lobby(2)->PlayerListEntries.at(Actor(1))->ProfileImage->gameObject();
    ASSERT_TRUE(In(2, [&] { return picture->GetComponent<ui::Button>()->Click(); }));
    auto* card = In(2, [] { return engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true); });
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->IsOpen);
    EXPECT_EQ(card->PlayFabId, Gateway(1)->PlayFabID);
    EXPECT_EQ(card->ShownName, "Dariush");
    In(2, [&] { card->ClosePanel(); });

    ASSERT_TRUE(Press(0, "LeaveButton"));
    // Three separate signs of the change: the old host is back in the lobby, its entry is gone
    // from app 1's list, and app 1 has become the master.
    ASSERT_TRUE(RunUntil([&] { return InLobby(0) && Lobby(1)->PlayerListEntries.size() == 2 && P(1).client().IsMasterClient(); }, 10));
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "StartGameButton") != nullptr; }, 5));
    EXPECT_EQ(Shown(2, "StartGameButton"), nullptr);
    // The first index is the app that looks, the second the member whose entry it looks at.
    EXPECT_NE(KickButtonOf(1, 2), nullptr);
    EXPECT_EQ(KickButtonOf(1, 1), nullptr) << "not on its own entry";
    EXPECT_EQ(KickButtonOf(2, 1), nullptr);
    // The table list names the new host.
    ASSERT_TRUE(RunUntil([&] { return services.net().FindRoom(room)->props.Get(LobbyVar::HostName).AsString() == "Dariush"; }, 5));
    // The host's account changes together with the name, so the table list does not pair the new
    // name with the old player.
    EXPECT_EQ(services.net().FindRoom(room)->props.Get(PhotonVar::PlayerID).AsString(), Gateway(1)->PlayFabID);
    // And it may start once the seated are ready.
    ASSERT_TRUE(Press(2, "Chair1"));
    ASSERT_TRUE(RunUntil([&] { return Shown(2, "PlayerReadyButton") != nullptr; }, 5));
    ASSERT_TRUE(Press(2, "PlayerReadyButton"));
    // Only app 2 has a chair, so its readiness is enough; the new master need not sit down.
    ASSERT_TRUE(RunUntil([&] { return Interactable(1, "StartGameButton"); }, 5));
}

// Chairs at a pro table follow the order of arrival, so a leaver shifts everyone who came later,
// unlike at a friendly table, where a chosen chair is kept.
TEST_F(TableView, AtAProTableTheMembersAfterALeaverMoveUpASeat) {
    NamedToLobby({"Shirin", "Dariush", "Kamran"});
    for (std::size_t i = 0; i < 3; ++i) SetLevel(i, 7);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(ProSearch(i));
        ASSERT_TRUE(RunUntil([&] { return P(i).client().InRoom() && Shown(i, "InsideRoomPanel"); }, 10));
        // The last app has no follower whose room list could be waited for.
        if (i + 1 == 3) continue;
        // The next app may search only once its own room list shows this table with the right
        // count, one player for app 1 and two for app 2. Searching earlier, it could not know of
        // the table to join.
        ASSERT_TRUE(RunUntil([&] {
            return Lobby(i + 1)->LobbyRooms.Count() == 1 && Lobby(i + 1)->LobbyRooms.GetAt(0).PlayerCount == int(i + 1);
        }, 10));
    }
    ASSERT_TRUE(RunUntil([&] { return ChairName(0, 2) == "Kamran" && ChairName(2, 0) == "Shirin"; }, 5));
    EXPECT_NE(Shown(1, "ProTableObjects"), nullptr);
    EXPECT_EQ(Shown(1, "FriendlyTableObjects"), nullptr);
    EXPECT_EQ(Lobby(1)->PlayerCount->text, "3/4");
    ASSERT_TRUE(Press(0, "LeaveButton"));
    // Shirin leaves chair 0, so Dariush goes from 1 to 0 and Kamran from 2 to 1, which leaves
    // chair 2 empty. The two remaining apps are both consulted.
    ASSERT_TRUE(RunUntil([&] { return ChairName(1, 0) == "Dariush" && ChairName(1, 1) == "Kamran" && ChairName(2, 2).empty(); }, 5));
    // The move has to be published as a player property and not merely drawn. The fallback of -1
    // is no chair, so a missing property fails.
    EXPECT_EQ(P(2).client().LocalPlayer().CustomProperties.Get(PhotonVar::POSITION).AsInt(-1), 1);
    EXPECT_EQ(Lobby(2)->PlayerCount->text, "2/4");
}

// Tries the panel first with too few coins and then with enough: 10 is below the fee of 40, 100 is
// above it.
TEST_F(TableView, TheSinglePlayerPanelOpensOnlyWithTheFeeAndItsPlayLeavesTheNetworkingLobby) {
    AllToLobby(1);
    Fund(0, 10);
    ASSERT_TRUE(Press(0, "SoloRoomButton"));
    EXPECT_NE(Shown(0, "GoToCoinConfirmation"), nullptr);
    EXPECT_EQ(Shown(0, "ShelemSoloRoom"), nullptr);
    ASSERT_TRUE(Press(0, "CloseButton"));
    // Sets the balance and does not add to it: the final check expects 100 - 40 = 60, with nothing
    // left of the earlier 10.
    Fund(0, 100);
    ASSERT_TRUE(Press(0, "SoloRoomButton"));
    ASSERT_NE(Shown(0, "ShelemSoloRoom"), nullptr);
    EXPECT_EQ(Lobby(0)->CurrentPanel, "ShelemSoloRoom");
    ASSERT_TRUE(Press(0, "SoloPlayButton"));
    EXPECT_EQ(Shown(0, "MainMenuButtons"), nullptr);
    // The networking lobby is left before the scene is checked, so the single player game does not
    // begin with the client still listed there.
    ASSERT_TRUE(RunUntil([&] { return !P(0).client().InLobby(); }, 2));
    ASSERT_TRUE(RunUntil([&] { return P(0).app->activeScene() == "SinglePlayerShelem"; }, 5));
    // Gives the charge a second to reach the service before the balance is read there.
    RunFor(1);
    EXPECT_EQ(Admin().Balance(Gateway(0)->PlayFabID), 100 - 40);
}

TEST_F(TableView, TheSameAccountTwiceAtOneTableSendsTheNewcomerBack) {
    AddApp("phone");
    const std::string device = P(0).app->device().uniqueIdentifier;
    // The second app takes over the first one's device identifier, which makes both sign in to one
    // account; the comparison of the account ids below confirms it.
    AddApp("tablet", [&](engine::App& a) { a.device().uniqueIdentifier = device; });
    ToLobby(0);
    ToLobby(1);
    ASSERT_EQ(Gateway(0)->PlayFabID, Gateway(1)->PlayFabID);
    // With one member the joining loop does not run, so only the first app sits at the table and
    // the second can be watched as it tries to enter.
    const std::string room = FriendlyTable(1);
    In(1, [&] { P(1).client().JoinRoom(room); });
    ASSERT_TRUE(RunUntil([&] { return ErrorShown(1) == "This account is already sitting at this table."; }, 10));
    // Looks at both sides: the newcomer's client is out of the room, and the service counts one
    // active player again. The one who was there first must not be disturbed.
    ASSERT_TRUE(RunUntil([&] { return !P(1).client().InRoom() && services.net().FindRoom(room)->activePlayers == 1; }, 10));
    EXPECT_TRUE(P(0).client().InRoom());
    EXPECT_TRUE(RunUntil([&] { return Lobby(0)->PlayerListEntries.size() == 1; }, 2));
    EXPECT_TRUE(RunUntil([&] { return InLobby(1); }, 10));
}

// Follows the host's countdown through two separate steps, the closing of the table and the start,
// and times both on the host's clock.
TEST_F(TableView, AProTableShortOfPlayersClosesAfterTheDrawnWaitAndStartsThreeSecondsLater) {
    NamedToLobby({"Shirin", "Dariush"});
    for (std::size_t i = 0; i < 2; ++i) SetLevel(i, 7);
    // The host's draws: its table's name, then the wait of 90 s.
    P(0).app->random().Script({123456, 90});
    ASSERT_TRUE(ProSearch(0));
    // The time is taken as soon as the countdown runs, so that the 90 seconds are measured from
    // its beginning.
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom() && Lobby(0)->ProCountdownRunning(); }, 10));
    const double joined = P(0).app->time().time;
    const std::string room = P(0).client().CurrentRoom()->Name;
    // The game's name followed by the first scripted draw, 123456, and a 0. A match shows that the
    // draws are used in the expected order, which leaves 90 for the wait.
    EXPECT_EQ(room, "Shelem1234560");
    ASSERT_TRUE(RunUntil([&] { return Lobby(1)->LobbyRooms.ContainsKey(room); }, 10));
    ASSERT_TRUE(ProSearch(1));
    ASSERT_TRUE(RunUntil([&] { return P(1).client().InRoom(); }, 10));
    // Looks the room up again at every call and returns a copy, so each poll sees the current
    // properties and not those from the time of the join.
    auto props = [&] { return services.net().FindRoom(room)->props; };
    // A missing property counts as open, so only an explicit false ends the wait. The limit of 120
    // leaves 30 seconds beyond the drawn 90.
    ASSERT_TRUE(RunUntil([&] { return !props().Get(LobbyVar::OpenTable).AsBool(true); }, 120));
    const double closed = P(0).app->time().time;
    EXPECT_NEAR(closed - joined, 90, 0.1) << "closed on the first tick past the wait";
    // Closing must not start the game at once; between the two steps the table is closed but not
    // yet started.
    EXPECT_FALSE(props().Get(LobbyVar::Started).AsBool(false));
    ASSERT_TRUE(RunUntil([&] { return props().Get(LobbyVar::Started).AsBool(false); }, 10));
    EXPECT_NEAR(P(0).app->time().time - closed, 3, 0.1) << "three ticks after the table closed";
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "BattleScreen") != nullptr; }, 5));
    // Checked on the member's screen: the slider has to end full there too, although the host runs
    // the countdown.
    EXPECT_EQ(Lobby(1)->ProTableSlider->value(), 100);
}

// Adds drawing to the table fixture. One canvas serves all the apps and holds the layout of the
// last one drawn, so Draw(i) has to come before RectOf or CheckTable for app i, and before drawing
// another app.
class TablePictures : public TableView {
protected:
    render::OffscreenCanvas canvas{1280, 720};

    std::string Draw(std::size_t i, const std::string& file) {
        In(i, [&] { canvas.Draw(*P(i).app); });
        // The picture goes to the test's temporary directory. The path is returned even if saving
        // failed, as EXPECT only records the failure.
        const auto path = (std::filesystem::path(::testing::TempDir()) / file).string();
        EXPECT_TRUE(canvas.SavePng(path)) << path;
        return path;
    }
    // A missing object gives an empty rectangle, so a layout comparison goes on without using a
    // null pointer.
    ui::Rect RectOf(engine::GameObject* go) { return go ? canvas.layout()->RectOf(go) : ui::Rect{}; }
    // Half a unit of slack on each side, so that rounding in the layout does not count as sticking
    // out.
    static bool Inside(const ui::Rect& inner, const ui::Rect& outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
               inner.x + inner.width <= outer.x + outer.width + 0.5f && inner.y + inner.height <= outer.y + outer.height + 0.5f;
    }
    // The comparisons are strict, so rectangles that only touch do not overlap: one from 0 to 10
    // and one from 10 to 20 are fine side by side.
    static bool Overlap(const ui::Rect& a, const ui::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    // Every shown button and text of the table panel lies inside it; buttons take a press at
    // their middle and overlap no other button; texts overlap no other text; no text is a key.
    void CheckTable(std::size_t i) {
        engine::GameObject* panel = Shown(i, "InsideRoomPanel");
        ASSERT_NE(panel, nullptr);
        const ui::Rect outer = RectOf(panel);
        std::vector<std::pair<std::string, ui::Rect>> buttons, texts;
        for (const render::DrawItem& item : canvas.layout()->items()) {
            engine::GameObject* go = item.object;
            if (!go || !go->activeInHierarchy()) continue;
            bool under = false;
            // Climbs the parents to find out whether the item belongs to the panel, since the
            // layout lists what is drawn on the whole screen.
            for (auto* o = go; o; o = o->parent()) under = under || o == panel;
            if (!under) continue;
            const ui::Rect r = RectOf(go);
            if (go->GetComponent<ui::Button>()) {
                EXPECT_TRUE(Inside(r, outer)) << go->name;
                const render::DrawItem* top = canvas.layout()->HitTest(r.center());
                bool mine = false;
                // The topmost item at the middle may be a part of the button, such as its label,
                // so the climb starts there and accepts the button anywhere above it. If nothing
                // was hit, the check fails.
                for (auto* o = top ? top->object : nullptr; o; o = o->parent()) mine = mine || o == go;
                EXPECT_TRUE(mine) << go->name << " is covered by " << (top && top->object ? top->object->name : "nothing");
                // Each button is compared with those collected before it, so every pair is tested
                // once and none with itself.
                for (const auto& [other, rect] : buttons) EXPECT_FALSE(Overlap(r, rect)) << go->name << " and " << other;
                buttons.emplace_back(go->name, r);
            }
            if (auto* t = go->GetComponent<ui::Text>(); t && !t->text.empty()) {
                EXPECT_TRUE(Inside(r, outer)) << go->name;
                for (const auto& [other, rect] : texts) EXPECT_FALSE(Overlap(r, rect)) << go->name << " and " << other;
                texts.emplace_back(go->name, r);
                // A text equal to one of these keys means that the translation was not found and
                // the key itself reached the screen.
                for (const char* key : {"RoomLeave", "RoomReady", "RoomStart", "StandUp", "Kick", "FriendlyTable"})
                    EXPECT_NE(t->text, key) << go->name << " shows a key";
            }
        }
        // Keeps the loop from passing with nothing to look at: if few or no buttons were found
        // under the panel, the checks above would have had no effect.
        EXPECT_GE(buttons.size(), 6u);
    }
};

// Draws one table from two seats: the host without a chair in English, and a seated member in
// Persian. Each drawing is checked before the next one replaces the layout.
TEST_F(TablePictures, TheTableInEnglishAndPersian) {
    NamedToLobby({"Shirin", "Dariush", "Kamran"}, "Shelem", {1, 2, 1});
    for (std::size_t i = 0; i < 3; ++i) {
        // The reward may or may not come up, so it is claimed only when shown, and the wait below
        // makes sure it no longer lies over the table.
        if (Shown(i, "WelcomeReward")) {
            ASSERT_TRUE(Press(i, "Claim"));
        }
        ASSERT_TRUE(RunUntil([&] { return !Shown(i, "WelcomeReward"); }, 5));
    }
    SetLevel(0, 23);
    SetVip(0, true);
    // The level and the VIP mark are also published as player properties, the form in which other
    // members' apps can read them.
    In(0, [&] { P(0).client().SetLocalPlayerProperties({{PhotonVar::PlayerLevel, 23}, {PhotonVar::VIP, true}}); });
    FriendlyTable(3);
    ASSERT_TRUE(Press(1, "Chair3"));
    ASSERT_TRUE(Press(2, "Chair1"));
    // Each chair is checked on a screen other than its owner's, so both choices have travelled
    // through the network before the drawing.
    ASSERT_TRUE(RunUntil([&] { return ChairName(0, 1) == Nick(2) && ChairName(1, 3) == Nick(1); }, 5));
    ASSERT_TRUE(Press(2, "PlayerReadyButton"));
    ASSERT_TRUE(RunUntil([&] { return ReadyMark(0, 1) && ReadyMark(1, 1); }, 5));
    RunFor(4);  // the welcome coins have counted up

    // The host's view in English: the kick buttons, the start.
    const std::string english = Draw(0, "lobby-table-view-en.png");
    CheckTable(0);
    EXPECT_EQ(ShownUnder(0, "StartGameButton", "Label")->GetComponent<ui::Text>()->text, "Start");
    EXPECT_NE(KickButtonOf(0, 1), nullptr);
    // Strictly less, so a gap must remain between the list and the table. The rectangles come from
    // the host's drawing just above.
    const ui::Rect members = RectOf(Shown(0, "Members")), felt = RectOf(Shown(0, "TableFelt"));
    EXPECT_LT(members.x + members.width, felt.x) << "the member list left of the table";
    // Chair 2 begins beyond the far edge of the felt and chair 0 ends before the near one, so both
    // lie wholly off the table on opposite sides.
    EXPECT_GT(RectOf(Shown(0, "Chair2")).y, felt.y + felt.height) << "chair 2 across the table from chair 0";
    EXPECT_LT(RectOf(Shown(0, "Chair0")).y + RectOf(Shown(0, "Chair0")).height, felt.y);
    EXPECT_EQ(In(0, [] { return LobbyMainPanel::Instance()->PlayerListEntries.begin()->second->Rank->sprite; }), "Rank/2");

    // A member's view in Persian: seated, with the ready and stand buttons.
    const std::string persian = Draw(1, "lobby-table-view-fa.png");
    CheckTable(1);
    EXPECT_EQ(Shown(1, "LeaveButton")->GetComponent<ui::Button>()->buttonText, "\u062a\u0631\u06a9 \u0645\u06cc\u0632");
    EXPECT_NE(Shown(1, "StandButton"), nullptr);
    EXPECT_EQ(Shown(1, "StartGameButton"), nullptr);
    EXPECT_EQ(KickButtonOf(1, 0), nullptr) << "only the host kicks";
    EXPECT_EQ(KickButtonOf(1, 2), nullptr);
    std::cout << "pictures: " << english << " " << persian << "\n";
}

// A lone player at a pro table, drawn while the countdown is under way, to check the counter, the
// slider and the chair given by arrival.
TEST_F(TablePictures, AProTableWaitingForPlayers) {
    NamedToLobby({"Shirin"}, "Hokm");
    if (Shown(0, "WelcomeReward")) {
        ASSERT_TRUE(Press(0, "Claim"));
    }
    SetLevel(0, 7);
    ASSERT_TRUE(ProSearch(0));
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom() && Shown(0, "InsideRoomPanel"); }, 10));
    // The first pro table explains the kind once.
    if (Shown(0, "ProTableInfo")) {
        ASSERT_TRUE(Press(0, "OkButton"));
    }
    // The half second keeps the drawing away from the moment at which the counter changes.
    RunFor(12.5);
    const std::string path = Draw(0, "lobby-table-view-pro.png");
    CheckTable(0);
    EXPECT_EQ(Lobby(0)->PlayerCount->text, "1/4");
    const std::string waited = Lobby(0)->CountDown->text;
    // The panel wait and the info window take some time before the 12.5 seconds begin, so the
    // counter may stand at either of two neighbouring values.
    EXPECT_TRUE(waited == "13 ~ 30s" || waited == "14 ~ 30s") << waited;
    EXPECT_GT(Lobby(0)->ProTableSlider->value(), 10);
    EXPECT_EQ(ChairName(0, 0), "Shirin") << "seated by arrival";
    EXPECT_EQ(Shown(0, "FriendlyTableObjects"), nullptr);
    std::cout << "picture: " << path << "\n";
}

}  // namespace
