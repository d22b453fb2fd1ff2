// The lobby's table list and the ways into a table: the rows and what they show, joining, watching
// a game in progress, rejoining a game that was left, switching tables, invitations from friends,
// and what a refused or failed join answers.
#include "lobby/tests/LobbyRig.h"

#include <filesystem>

#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/Localization.h"
#include "core/services/LevelLoader.h"
#include "core/table/AbstractGame.h"
#include "core/util/Utils.h"
#include "lobby/JoinRoomInvitation.h"
#include "lobby/RoomListEntry.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/SceneRenderer.h"
#include "social/RizaDuzi.h"
#include "social/panels/FriendPanelOperations.h"

namespace lobbytest {
namespace {

class TableList : public LobbyRig {
protected:
    // A friendly table made from the lobby's buttons; its name.
    std::string HostFriendly(std::size_t i) {
        EXPECT_TRUE(Press(i, "FriendlyTableButton"));
        EXPECT_TRUE(Press(i, "CreateButton"));
        EXPECT_TRUE(RunUntil([&] { return P(i).client().InRoom() && Shown(i, "InsideRoomPanel"); }, 10));
        return P(i).client().InRoom() ? P(i).client().CurrentRoom()->Name : std::string();
    }
    void SetRoom(std::size_t i, const net::Hashtable& props) {
        In(i, [&] { return P(i).client().SetRoomProperties(props); });
    }
    // Player j's lobby knows the room and the test holds for it.
    bool Listed(std::size_t j, const std::string& room, const std::function<bool(const net::RoomInfo&)>& test = {}) {
        return RunUntil([&] {
            LobbyMainPanel* l = Lobby(j);
            return l && P(j).client().InLobby() && l->LobbyRooms.ContainsKey(room) && (!test || test(l->LobbyRooms[room]));
        }, 10);
    }
    // The host sits on chair 0, marks itself ready and starts the game: bots take the other chairs.
    void StartAlone(std::size_t i) {
        In(i, [&] { return P(i).client().SetLocalPlayerProperties({{PhotonVar::POSITION, 0}, {LobbyVar::PLAYER_READY, true}}); });
        ASSERT_TRUE(RunUntil([&] { return P(i).client().LocalPlayer().CustomProperties.Contains(LobbyVar::PLAYER_READY); }, 5));
        In(i, [&] { Lobby(i)->OnStartGameButtonClicked(); });
        ASSERT_TRUE(RunUntil([&] { return P(i).app->activeScene() == "MultiPlayerShelem"; }, 15));
    }
    RoomListEntry* Row(std::size_t i, const std::string& room) {
        LobbyMainPanel* l = Lobby(i);
        auto it = l->TableListEntries.find(room);
        return it == l->TableListEntries.end() ? nullptr : it->second.get();
    }
    static std::string TextOf(const engine::Ref<ui::Text>& t) { return t ? t->text : "<none>"; }
    static bool On(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
    // A friend's invitation as the chat hub hands it to the friends panel.
    void Invite(std::size_t to, std::size_t from, const std::string& room, int mode, int score, int speed, int type) {
        const std::string name = P(from).client().NickName(), id = Gateway(from)->PlayFabID;
        In(to, [&] { social::RizaDuzi::Instance()->InviteFriends.Raise(name, id, room, mode, score, speed, type); });
    }
};

net::RoomInfo Room(const std::string& name, net::Hashtable props, int members = 1) {
    net::RoomInfo r;
    r.Name = name;
    r.PlayerCount = members;
    r.MaxPlayers = 16;
    r.CustomProperties = std::move(props);
    return r;
}

TEST_F(TableList, TheListKeepsTheTablesThePlayerMaySitAtInTheOrderTheyCame) {
    AllToLobby(1);
    LobbyMainPanel* lobby = Lobby(0);
    In(0, [&] {
        PlayFabGateway* gw = Gateway(0);
        gw->FriendsID["FRIEND"] = {"confirmed"};
        gw->FriendsID["ENEMY"] = {"banned_by"};
        LobbyMainPanel::ForbiddenList().push_back("ShelemKicked");
    });
    const net::Hashtable open{{LobbyVar::FriendlyTable, true}, {LobbyVar::OpenTable, true}, {PhotonVar::PlayerID, "HOST"}};
    auto with = [&](net::Hashtable p, const char* key, net::Value v) {
        p[key] = std::move(v);
        return p;
    };
    struct Case {
        const char* what;
        net::RoomInfo room;
        bool listed;
    } cases[] = {
        {"an open friendly table", Room("ShelemOpen", open), true},
        {"an empty room", Room("ShelemEmpty", open, 0), false},
        {"a room of the other game", Room("HokmOpen", open), false},
        {"a pro table", Room("ShelemPro", with(open, LobbyVar::FriendlyTable, false)), false},
        {"a closed table", Room("ShelemClosed", with(open, LobbyVar::OpenTable, false)), false},
        {"a private table of a stranger", Room("ShelemPrivate", with(open, LobbyVar::PrivateTable, true)), false},
        {"a private table of a friend",
         Room("ShelemFriends", with(with(open, LobbyVar::PrivateTable, true), PhotonVar::PlayerID, "FRIEND")), true},
        {"a host who banned the player", Room("ShelemEnemy", with(open, PhotonVar::PlayerID, "ENEMY")), false},
        {"a table the player was kicked from", Room("ShelemKicked", open), false},
    };
    std::vector<net::RoomInfo> update;
    for (const Case& c : cases) update.push_back(c.room);
    In(0, [&] { lobby->UpdateRoomList(update); });
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(lobby->CachedRoomList.ContainsKey(c.room.Name), c.listed) << c.what;
        if (c.listed) expected.push_back(c.room.Name);
    }
    ASSERT_EQ(lobby->CachedRoomList.Count(), static_cast<int>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(lobby->CachedRoomList.GetKeyAtIndex(static_cast<int>(k)), expected[k]);

    // Rows for the listed ones; a known room keeps its place, a room that closes loses its row.
    In(0, [&] { lobby->DisplayRooms(); });
    ASSERT_NE(Row(0, "ShelemOpen"), nullptr);
    ASSERT_NE(Row(0, "ShelemFriends"), nullptr);
    In(0, [&] {
        lobby->UpdateRoomList({Room("ShelemNew", open), Room("ShelemOpen", open, 3)});
        lobby->DisplayRooms();
    });
    EXPECT_EQ(lobby->CachedRoomList.GetKeyAtIndex(0), "ShelemOpen");
    EXPECT_EQ(TextOf(Row(0, "ShelemOpen")->RoomPlayersText), "3/4");
    In(0, [&] { lobby->UpdateRoomList({Room("ShelemOpen", with(open, LobbyVar::OpenTable, false), 3)}); });
    EXPECT_FALSE(lobby->CachedRoomList.ContainsKey("ShelemOpen"));
    EXPECT_EQ(Row(0, "ShelemOpen"), nullptr);
    // The private table of a stranger is listed once its host is a friend and the room comes again.
    In(0, [&] {
        Gateway(0)->FriendsID["HOST"] = {"confirmed"};
        lobby->UpdateRoomList({Room("ShelemPrivate", with(open, LobbyVar::PrivateTable, true))});
    });
    EXPECT_TRUE(lobby->CachedRoomList.ContainsKey("ShelemPrivate"));
    // With every room shown, even a pro table is listed.
    In(0, [&] {
        lobby->ShowAllRooms = true;
        lobby->UpdateRoomList({Room("ShelemPro", with(open, LobbyVar::FriendlyTable, false))});
    });
    EXPECT_TRUE(lobby->CachedRoomList.ContainsKey("ShelemPro"));
    EXPECT_EQ(P(0).log->Errors(), 0);
}

TEST_F(TableList, ARowShowsTheTableAndReadsOtherClientsValuesChecked) {
    AllToLobby(1);
    SetLevel(0, 4);
    LobbyMainPanel* lobby = Lobby(0);
    const net::Hashtable base{{LobbyVar::FriendlyTable, true},
                              {LobbyVar::OpenTable, true},
                              {LobbyVar::Started, false},
                              {LobbyVar::HostName, "Host"},
                              {PhotonVar::PlayerID, "HOST"},
                              {PhotonVar::PlayerLevel, 12},
                              {LobbyVar::GameType, std::uint8_t(1)},
                              {LobbyVar::Score, std::uint8_t(1)},
                              {LobbyVar::TimeOut, std::uint8_t(2)},
                              {LobbyVar::ScoreType, std::uint8_t(0)},
                              {LobbyVar::RoomLevel, std::uint8_t(6)},
                              {"Players0", "Host"},
                              {"Players2", "Guest"}};
    In(0, [&] {
        lobby->UpdateRoomList({Room("ShelemWaiting", base, 2)});
        lobby->DisplayRooms();
    });
    RoomListEntry* row = Row(0, "ShelemWaiting");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->gameObject()->name, "ShelemWaiting");
    EXPECT_EQ(TextOf(row->ScoreText), "800") << "the joker table's end score";
    EXPECT_EQ(TextOf(row->GameModeText), "Joker");
    EXPECT_EQ(TextOf(row->GameSpeed), "Very fast");
    EXPECT_EQ(TextOf(row->ScoreTypeText), "Classic");
    EXPECT_EQ(TextOf(row->RoomPlayersText), "2/4");
    EXPECT_FLOAT_EQ(row->RoomPlayersSlider->value(), 0.5f);
    EXPECT_EQ(TextOf(row->RoomLevelText), "6+");
    EXPECT_TRUE(On(row->RoomLevelObject));
    EXPECT_EQ(TextOf(row->Players[0]), "Host");
    EXPECT_EQ(TextOf(row->Players[2]), "Guest");
    EXPECT_TRUE(On(row->JoinObject));
    EXPECT_FALSE(On(row->SpectateObject));
    EXPECT_TRUE(On(row->FriendlyTableIcon));
    EXPECT_EQ(row->HostLevel, 12);
    // In view, so its content shows.
    EXPECT_TRUE(On(row->Content));

    // The game runs: watch instead of join, and at a level below the table's only watching.
    net::Hashtable running = base;
    running[LobbyVar::Started] = true;
    running[PhotonVar::Progress] = std::uint8_t(40);
    In(0, [&] {
        lobby->UpdateRoomList({Room("ShelemWaiting", running, 2)});
        lobby->DisplayRooms();
    });
    EXPECT_FALSE(On(row->JoinObject));
    EXPECT_TRUE(On(row->SpectateObject));
    EXPECT_TRUE(On(row->ObserveIcon));
    EXPECT_FALSE(On(row->JoinIcon));
    EXPECT_TRUE(row->Ongoing);
    // A step a frame at most: the value that came during the first run follows it.
    ASSERT_TRUE(RunUntil([&] { return !row->ProgressBarRunning; }, 5));
    EXPECT_FLOAT_EQ(row->ProgressBar->value(), 40);
    EXPECT_FLOAT_EQ(row->SwordTransform->GetComponent<ui::RectTransform>()->anchoredPosition.x, RoomListEntry::SwordX(40));

    // Indexes out of their tables show nothing instead of reading past them.
    net::Hashtable bad = base;
    bad[LobbyVar::Score] = std::uint8_t(9);
    bad[LobbyVar::TimeOut] = std::uint8_t(7);
    bad[LobbyVar::ScoreType] = std::uint8_t(5);
    bad[PhotonVar::Progress] = std::uint8_t(200);
    In(0, [&] {
        lobby->UpdateRoomList({Room("ShelemBad", bad, 9)});
        lobby->DisplayRooms();
    });
    RoomListEntry* odd = Row(0, "ShelemBad");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(TextOf(odd->ScoreText), "");
    EXPECT_EQ(TextOf(odd->GameSpeed), "");
    EXPECT_EQ(TextOf(odd->ScoreTypeText), "");
    EXPECT_FLOAT_EQ(odd->RoomPlayersSlider->value(), 1);
    EXPECT_GE(P(0).log->Errors(), 4) << "each value out of its table is logged";
}

// Private, closed and minimum-level tables are refused however the player comes to them: a join
// from the lobby with what the lobby knows, an invitation (which passes level 0), and a switch
// from another table, where only the room itself tells.
TEST_F(TableList, PrivateClosedAndHighLevelTablesAreRefusedAtJoinSwitchAndInvitation) {
    AllToLobby(2);
    SetLevel(1, 3);
    const std::string room = HostFriendly(0);
    ASSERT_FALSE(room.empty());
    struct Kind {
        const char* what;
        net::Hashtable props, undo;
        bool listed;
        std::string message;
    } kinds[] = {
        {"private", {{LobbyVar::PrivateTable, true}}, {{LobbyVar::PrivateTable, false}}, false,
         "This private table is open to its host's friends only."},
        {"closed", {{LobbyVar::OpenTable, false}}, {{LobbyVar::OpenTable, true}}, false,
         "This table is closed to new players."},
        {"above the level", {{LobbyVar::RoomLevel, std::uint8_t(10)}}, {{LobbyVar::RoomLevel, std::uint8_t(0)}}, true,
         "Your level is too low to sit at this table."},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        SetRoom(0, k.props);
        const std::string key = k.props.begin()->first;
        ASSERT_TRUE(Listed(1, room, [&](const net::RoomInfo& r) { return r.CustomProperties.Get(key) == k.props.Get(key); }));
        EXPECT_EQ(Lobby(1)->CachedRoomList.ContainsKey(room), k.listed);

        // From the lobby, as a stale row would.
        In(1, [&] { Lobby(1)->OnJoinButtonClicked(room, 0); });
        EXPECT_EQ(ErrorShown(1), k.message);
        RunFor(1);
        EXPECT_FALSE(P(1).client().InRoom());

        // An invitation's card.
        In(1, [&] { Lobby(1)->ErrorDialog->CloseWindow(); });
        Invite(1, 0, room, 0, 665, 1, 1);
        ASSERT_TRUE(RunUntil([&] { return Shown(1, "Table " + room) != nullptr; }, 5));
        ASSERT_TRUE(Press(1, "AcceptButton"));
        EXPECT_EQ(ErrorShown(1), k.message);
        RunFor(1);
        EXPECT_FALSE(P(1).client().InRoom());
        EXPECT_EQ(Shown(1, "Table " + room), nullptr) << "the card is answered";

        // From a table of the player's own: the switch leaves it and is refused inside the room.
        In(1, [&] { Lobby(1)->ErrorDialog->CloseWindow(); });
        ASSERT_FALSE(HostFriendly(1).empty());
        In(1, [&] { Lobby(1)->OnJoinButtonClicked(room, 0); });
        ASSERT_TRUE(RunUntil([&] { return !ErrorShown(1).empty(); }, 10));
        EXPECT_EQ(ErrorShown(1), k.message);
        ASSERT_TRUE(RunUntil([&] { return InLobby(1); }, 10)) << "back at the list";
        In(1, [&] { Lobby(1)->ErrorDialog->CloseWindow(); });
        SetRoom(0, k.undo);
    }
    // Nothing standing against it, the invitation seats the player at the table.
    ASSERT_TRUE(Listed(1, room, [&](const net::RoomInfo& r) { return r.CustomProperties.Get(LobbyVar::RoomLevel).AsInt(-1) == 0; }));
    Invite(1, 0, room, 0, 665, 1, 1);
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "Table " + room) != nullptr; }, 5));
    ASSERT_TRUE(Press(1, "AcceptButton"));
    ASSERT_TRUE(RunUntil([&] { return P(1).client().InRoom() && Shown(1, "InsideRoomPanel"); }, 10));
    EXPECT_EQ(P(1).client().CurrentRoom()->Name, room);
}

TEST_F(TableList, AFriendsInvitationShowsTheTableAndIsAcceptedIntoIt) {
    AllToLobby(2, "Hokm");
    const std::string room = HostFriendly(0);
    ASSERT_FALSE(room.empty());
    // Through the chat service, as the friends row sends it.
    const std::string text = P(0).client().NickName() + ":" + Gateway(0)->PlayFabID + ":" + room + ":0:5:1:0";
    const std::string to = Gateway(1)->PlayFabID;
    In(0, [&] { social::RizaDuzi::Instance()->InviteToGame(to, text); });
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "Table " + room) != nullptr; }, 10));
    auto* card = Shown(1, "Table " + room)->GetComponent<JoinRoomInvitation>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Sender->text, P(0).client().NickName());
    EXPECT_EQ(card->RoomSpecification->text, "5x - Normal - Fast") << "a Hokm table's end score, type and speed";
    EXPECT_EQ(card->SenderID, Gateway(0)->PlayFabID);
    ASSERT_TRUE(RunUntil([&] { return card->ImageObject->activeSelf(); }, 5)) << "the sender's badge";
    ASSERT_TRUE(Press(1, "AcceptButton"));
    ASSERT_TRUE(RunUntil([&] { return P(1).client().InRoom() && Shown(1, "InsideRoomPanel"); }, 10));
    EXPECT_EQ(P(1).client().CurrentRoom()->Name, room);
    ASSERT_TRUE(RunUntil([&] { return In(0, [&] { return P(0).client().PlayerList().size(); }) == 2u; }, 5));

    // Declined, the sender hears who declined.
    Invite(1, 0, room, 0, 5, 1, 0);
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "Table " + room) != nullptr; }, 5));
    ASSERT_TRUE(Press(1, "DeclineButton"));
    ASSERT_TRUE(RunUntil([&] {
        auto* friends = In(0, [] { return engine::GameObject::FindObjectOfType<FriendPanelOperations>(); });
        return friends && friends->ErrorDialog && friends->ErrorDialog->isOn();
    }, 10));
    auto* friends = In(0, [] { return engine::GameObject::FindObjectOfType<FriendPanelOperations>(); });
    EXPECT_EQ(friends->ErrorDialog->descriptionText, P(1).client().NickName() + " declined your invitation.");
}

TEST_F(TableList, AnInvitationsPositionsOutsideTheOptionListsShowNothing) {
    AllToLobby(1);
    Invite(0, 0, "ShelemSomewhere", 7, 665, 9, -3);
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "Table ShelemSomewhere") != nullptr; }, 5));
    auto* card = Shown(0, "Table ShelemSomewhere")->GetComponent<JoinRoomInvitation>();
    EXPECT_EQ(card->RoomSpecification->text, "665 -  -  - Scoring: ");
    EXPECT_EQ(P(0).log->Errors(), 0);
}

TEST_F(TableList, AWatcherJoinsAGameInProgressFromItsRow) {
    AllToLobby(2);
    const std::string room = HostFriendly(0);
    StartAlone(0);
    ASSERT_TRUE(Listed(1, room, [](const net::RoomInfo& r) { return r.CustomProperties.Get(LobbyVar::Started).AsBool(false); }));
    ASSERT_TRUE(RunUntil([&] { return Row(1, room) && On(Row(1, room)->SpectateObject); }, 5));
    EXPECT_FALSE(On(Row(1, room)->JoinObject));
    ASSERT_TRUE(Press(1, "SpectateButton"));
    ASSERT_TRUE(RunUntil([&] { return P(1).app->activeScene() == "MultiPlayerShelem"; }, 15));
    EXPECT_EQ(P(1).client().CurrentRoom()->Name, room);
    EXPECT_EQ(P(1).app->prefs().GetString(Keys::IsItReJoin), "true") << "the table catches up as a watcher";
    EXPECT_FALSE(P(1).client().LocalPlayer().CustomProperties.Contains(PhotonVar::POSITION));
    RunFor(3);
    EXPECT_EQ(P(1).app->activeScene(), "MultiPlayerShelem");
    EXPECT_EQ(P(1).log->Errors(), 0);
}


TEST_F(TableList, APlayerWhoLeftAGameRejoinsTheSameSeatWithThePendingRewards) {
    AllToLobby(2);
    const std::string room = HostFriendly(0);
    ASSERT_TRUE(Listed(1, room));
    ASSERT_TRUE(RunUntil([&] { return Row(1, room) && On(Row(1, room)->JoinObject); }, 5));
    ASSERT_TRUE(Press(1, "JoinButton"));
    ASSERT_TRUE(RunUntil([&] { return P(1).client().InRoom() && Shown(1, "InsideRoomPanel"); }, 10));
    In(1, [&] { return P(1).client().SetLocalPlayerProperties({{PhotonVar::POSITION, 2}, {LobbyVar::PLAYER_READY, true}}); });
    ASSERT_TRUE(RunUntil([&] {
        return In(0, [&] {
            for (const net::Player& p : P(0).client().PlayerList())
                if (!p.IsLocal && !p.CustomProperties.Contains(LobbyVar::PLAYER_READY)) return false;
            return P(0).client().PlayerList().size() == 2u;
        });
    }, 5));
    StartAlone(0);
    ASSERT_TRUE(RunUntil([&] { return P(1).app->activeScene() == "MultiPlayerShelem"; }, 15));
    RunFor(5);
    EXPECT_EQ(P(1).app->prefs().GetInt(Keys::GamePosition), 2);
    EXPECT_EQ(P(1).app->prefs().GetString(Keys::RoomName), room);

    // Out of the game, back in the lobby: the rejoin button offers the seat.
    In(1, [&] { engine::GameObject::FindObjectOfType<AbstractGame>()->OnQuit(); });
    ASSERT_TRUE(RunUntil([&] { return InLobby(1); }, 15));
    ASSERT_NE(Shown(1, "RejoinButton"), nullptr);
    // What the game had earned, as the gateway restores it after a closed app.
    In(1, [&] { Gateway(1)->NewXP = 35; });
    ASSERT_TRUE(Press(1, "RejoinButton"));
    EXPECT_EQ(Shown(1, "RejoinButton"), nullptr);
    ASSERT_TRUE(RunUntil([&] { return P(1).app->activeScene() == "MultiPlayerShelem" && P(1).client().InRoom(); }, 15));
    EXPECT_EQ(P(1).client().CurrentRoom()->Name, room);
    EXPECT_EQ(P(1).client().LocalPlayer().CustomProperties.Get(PhotonVar::POSITION).AsInt(-1), 2);
    EXPECT_GE(Gateway(1)->NewXP, 35) << "the rejoin keeps the game's pending XP";
    RunFor(5);
    EXPECT_EQ(P(1).app->prefs().GetInt(Keys::GamePosition), 2) << "the table seats the player where it sat";
    EXPECT_TRUE(In(0, [&] {
        for (const net::Player& p : P(0).client().PlayerList())
            if (p.NickName == P(1).client().NickName()) return p.CustomProperties.Get(PhotonVar::POSITION).AsInt(-1) == 2;
        return false;
    })) << "the master sees the player on its chair";
    EXPECT_EQ(P(1).log->Errors(), 0);
}

// A failed rejoin or watch: the marks of the game the player left go only with that game, a
// table made after a failed watch is no game, and a failed rejoin keeps the game's rewards.
TEST_F(TableList, FailedRejoinsAndWatchesAnswerWithoutLosingWhatThePlayerHolds) {
    AllToLobby(2);
    SetLevel(0, 7);
    SetLevel(1, 7);
    ASSERT_TRUE(ProSearch(0));
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom(); }, 10));
    const std::string full = P(0).client().CurrentRoom()->Name;
    In(0, [&] { return P(0).client().SetRoomMaxPlayers(1); });
    ASSERT_TRUE(Listed(1, full, [](const net::RoomInfo& r) { return r.MaxPlayers == 1; }));
    auto marks = [&](const std::string& room, int seat) {
        In(1, [&] {
            P(1).app->prefs().SetString(Keys::RoomName, room);
            P(1).app->prefs().SetInt(Keys::GamePosition, seat);
        });
    };
    auto back = [&] {
        EXPECT_TRUE(RunUntil([&] { return InLobby(1); }, 10)) << "back at the list";
        In(1, [&] { Lobby(1)->ErrorDialog->CloseWindow(); });
    };

    // A watch of a room that has gone: the game the player left stays offered.
    marks("ShelemLeft", 1);
    In(1, [&] { Lobby(1)->OnSpectateButtonClicked("ShelemGone"); });
    ASSERT_TRUE(RunUntil([&] { return !ErrorShown(1).empty(); }, 10));
    EXPECT_EQ(ErrorShown(1), "This game has already ended.");
    back();
    EXPECT_EQ(P(1).app->prefs().GetString(Keys::RoomName), "ShelemLeft");
    EXPECT_NE(Shown(1, "RejoinButton"), nullptr);

    // The rejoin of that game, gone too: the marks go and the button with them.
    ASSERT_TRUE(Press(1, "RejoinButton"));
    ASSERT_TRUE(RunUntil([&] { return !ErrorShown(1).empty(); }, 10));
    EXPECT_EQ(ErrorShown(1), "This game has already ended.");
    back();
    EXPECT_FALSE(P(1).app->prefs().HasKey(Keys::RoomName));
    EXPECT_FALSE(P(1).app->prefs().HasKey(Keys::GamePosition));
    EXPECT_EQ(Shown(1, "RejoinButton"), nullptr);

    // After a pro search, a watch of a full pro table makes a new table: a table, not a game.
    ASSERT_TRUE(Press(1, "ProTableButton"));
    ASSERT_TRUE(Press(1, "BackButton"));
    In(1, [&] { Lobby(1)->OnSpectateButtonClicked(full); });
    ASSERT_TRUE(RunUntil([&] { return P(1).client().InRoom(); }, 10));
    EXPECT_NE(P(1).client().CurrentRoom()->Name, full);
    RunFor(2);
    EXPECT_EQ(P(1).app->activeScene(), "Lobby");
    EXPECT_NE(Shown(1, "InsideRoomPanel"), nullptr);
    EXPECT_FALSE(P(1).app->prefs().HasKey(Keys::IsItReJoin));
    ASSERT_TRUE(Press(1, "LeaveButton"));
    ASSERT_TRUE(RunUntil([&] { return InLobby(1); }, 10));

    // The rejoin of the player's own game, full: no new table, the seat and the rewards stay.
    marks(full, 1);
    In(1, [&] {
        Lobby(1)->FriendlyTable = false;
        Gateway(1)->NewXP = 35;
        Gateway(1)->NewTrophy = 12;
    });
    ASSERT_TRUE(RunUntil([&] { return InLobby(1) && Lobby(1)->LobbyRooms.ContainsKey(full); }, 10));
    In(1, [&] { Lobby(1)->OnReJoinRoomClicked(); });
    ASSERT_TRUE(RunUntil([&] { return !ErrorShown(1).empty(); }, 10));
    EXPECT_EQ(ErrorShown(1), "This table is full.");
    back();
    EXPECT_FALSE(P(1).client().InRoom());
    EXPECT_EQ(Gateway(1)->NewXP, 35);
    EXPECT_EQ(Gateway(1)->NewTrophy, 12);
    EXPECT_EQ(P(1).app->prefs().GetString(Keys::RoomName), full);
    EXPECT_NE(Shown(1, "RejoinButton"), nullptr);
}

TEST_F(TableList, AnInvitationThatCameDuringAGameWaitsForTheLobby) {
    AllToLobby(2);
    const std::string room = HostFriendly(0);
    // At a table against the bots, the table shows the invitation and keeps it.
    ASSERT_TRUE(Press(1, "SoloRoomButton"));
    ASSERT_TRUE(Press(1, "SoloPlayButton"));
    ASSERT_TRUE(RunUntil([&] { return P(1).app->activeScene() == "SinglePlayerShelem"; }, 15));
    const std::string text = P(0).client().NickName() + ":" + Gateway(0)->PlayFabID + ":" + room + ":0:665:1:1";
    const std::string to = Gateway(1)->PlayFabID;
    In(0, [&] { social::RizaDuzi::Instance()->InviteToGame(to, text); });
    ASSERT_TRUE(RunUntil([&] { return In(1, [] { return social::RizaDuzi::Instance()->InviteBuffer.size(); }) == 1u; }, 10));
    In(1, [] { LevelLoader::ReturnToLobby(); });
    ASSERT_TRUE(RunUntil([&] { return InLobby(1) && Shown(1, "Table " + room); }, 15));
    EXPECT_TRUE(In(1, [] { return social::RizaDuzi::Instance()->InviteBuffer.empty(); }));
    ASSERT_TRUE(Press(1, "AcceptButton"));
    ASSERT_TRUE(RunUntil([&] { return P(1).client().InRoom() && Shown(1, "InsideRoomPanel"); }, 10));
    EXPECT_EQ(P(1).client().CurrentRoom()->Name, room);
}

// The board's answer with the season's reset time can come after the lobby is built: the rewards
// screen still shows the game's trophies, and the lobby sends them once the answer is there.
TEST_F(TableList, TrophiesWaitForALateBoardAnswerAndReachTheLeague) {
    AllToLobby(1);
    PlayFabGateway* gw = Gateway(0);
    const auto reset = gw->NextReset;
    ASSERT_TRUE(reset.has_value());
    In(0, [&] {
        gw->NextReset.reset();
        gw->EarnRewards = true;
        gw->NewTrophy = 12;
        gw->NewXP = 0;
        LevelLoader::ReturnToLobby();
    });
    ASSERT_TRUE(RunUntil([&] { return P(0).app->activeScene() == "Lobby" && Shown(0, "TrophyPanel"); }, 15));
    EXPECT_EQ(Shown(0, "TrophyText")->GetComponent<ui::Text>()->text, "+12");
    RunFor(2);
    EXPECT_EQ(gw->NewTrophy, 12) << "kept while the season is unknown";
    In(0, [&] { gw->NextReset = reset; });
    ASSERT_TRUE(RunUntil([&] { return gw->NewTrophy == 0 && gw->UnsentTrophy == 0 && !P(0).app->prefs().HasKey(Keys::TrophyEarn); }, 10));
    EXPECT_TRUE(Press(0, "Collect"));
}

// The table list drawn off screen in both languages: rows of a waiting and of a running table
// and an invitation card, each inside its frame, nothing clipped or on top of another, every
// text translated.
class TableListPictures : public TableList {
protected:
    render::OffscreenCanvas canvas{1280, 720};

    void Draw(std::size_t i, const std::string& file) {
        In(i, [&] { canvas.Draw(*P(i).app); });
        const auto path = std::filesystem::path(::testing::TempDir()) / file;
        EXPECT_TRUE(canvas.SavePng(path.string())) << path;
    }
    ui::Rect RectOf(const engine::GameObject* go) { return canvas.layout()->RectOf(go); }
    static bool Inside(const ui::Rect& inner, const ui::Rect& outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f &&
               inner.y + inner.height <= outer.y + outer.height + 0.5f;
    }
    static bool Overlap(const ui::Rect& a, const ui::Rect& b) {
        return a.x < b.x + b.width - 0.5f && b.x < a.x + a.width - 0.5f && a.y < b.y + b.height - 0.5f &&
               b.y < a.y + a.height - 0.5f;
    }
    // The shown texts and pictures under `box` lie inside it and apart from each other; a text
    // with words lies on its own rectangle wide enough for them.
    void PartsInsideAndApart(engine::GameObject* box) {
        const ui::Rect frame = RectOf(box);
        std::vector<std::pair<const engine::GameObject*, ui::Rect>> parts;
        std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* go) {
            if (!go->activeSelf()) return;
            const bool text = go->GetComponent<ui::Text>() && !go->GetComponent<ui::Text>()->text.empty();
            const bool leaf = text || (go->GetComponent<ui::Image>() && go != box && !go->GetComponent<ui::Button>());
            if (leaf && !go->GetComponent<ui::Button>()) {
                const ui::Rect r = RectOf(go);
                EXPECT_TRUE(Inside(r, frame)) << go->name << " outside " << box->name;
                // The button's own label lies on the button: the button is the part.
                if (!(go->parent() && go->parent()->GetComponent<ui::Button>())) parts.emplace_back(go, r);
                if (text) {
                    const ui::Text* t = go->GetComponent<ui::Text>();
                    render::TextStyle style;
                    style.pixelSize = static_cast<int>(t->fontSize);
                    style.bold = t->bold;
                    const float need = static_cast<float>(canvas.sceneRenderer()->text().MeasureLine(t->text, style));
                    EXPECT_LE(need, r.width + 1) << go->name << " \"" << t->text << "\" is clipped";
                }
            }
            for (auto& c : go->children()) walk(c.get());
        };
        for (auto& c : box->children()) walk(c.get());
        for (std::size_t a = 0; a < parts.size(); ++a)
            for (std::size_t b = a + 1; b < parts.size(); ++b) {
                // A part drawn on another (a text on its backdrop) is one part.
                if (parts[a].first == parts[b].first->parent() || parts[b].first == parts[a].first->parent()) continue;
                // The rank badge sits on the picture's corner on purpose.
                const std::string na = parts[a].first->name, nb = parts[b].first->name;
                if ((na == "HostImage" && nb == "Rank") || (na == "Rank" && nb == "HostImage")) continue;
                if ((na == "ProfileImage" && nb == "ImageObject") || (na == "ImageObject" && nb == "ProfileImage")) continue;
                if (na == "Sword" || nb == "Sword" || na == "ProgressBar" || nb == "ProgressBar") continue;
                EXPECT_FALSE(Overlap(parts[a].second, parts[b].second)) << na << " and " << nb << " in " << box->name;
            }
    }
    void TextsAreTranslated(std::size_t i) {
        In(i, [&] {
            const Localization& words = Localization::Default();
            for (auto* t : engine::GameObject::FindObjectsOfType<ui::Text>())
                for (const auto* list : {&words.Words, &words.Phrases})
                    for (const word& w : *list) {
                        const std::string name = w.Name.empty() ? std::string(TranslateKeyName(w.key)) : w.Name;
                        if (!name.empty() && t->text == name && w.English != name)
                            ADD_FAILURE() << t->gameObject()->name << " shows the key " << name;
                    }
        });
    }
};

TEST_F(TableListPictures, TheTableListInBothLanguages) {
    AllToLobby(3);
    // The new guest's welcome bonus first: its dialog covers the lobby until claimed.
    ASSERT_TRUE(RunUntil([&] { return Shown(2, "WelcomeReward") != nullptr; }, 5));
    ASSERT_TRUE(Press(2, "Claim"));
    ASSERT_TRUE(RunUntil([&] { return !Shown(2, "WelcomeReward"); }, 5));
    for (std::size_t i = 0; i < 3; ++i) SetLevel(i, 12);
    // A waiting table with a minimum level and a running game.
    const std::string waiting = HostFriendly(0);
    SetRoom(0, {{LobbyVar::RoomLevel, std::uint8_t(8)}});
    const std::string running = HostFriendly(1);
    StartAlone(1);
    ASSERT_TRUE(RunUntil([&] { return Row(2, waiting) && Row(2, running) && On(Row(2, running)->SpectateObject) &&
                                      TextOf(Row(2, waiting)->RoomLevelText) == "8+"; }, 15));
    Invite(2, 0, waiting, 1, 1400, 2, 0);
    ASSERT_TRUE(RunUntil([&] { return Shown(2, "Table " + waiting) != nullptr; }, 5));
    RunFor(3);  // rows scaled in, progress drawn
    In(2, [&] {
        if (auto* t = Shown(2, "TierPanel")) t->SetActive(false);
    });

    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        In(2, [&] { Localization::Default().UpdateLanguage(language); });
        Frames(2);
        Draw(2, language == 1 ? "lobby-test-table-list-en.png" : "lobby-test-table-list-fa.png");
        TextsAreTranslated(2);
        const ui::Rect list = RectOf(Shown(2, "TableList"));
        engine::GameObject* a = Row(2, waiting)->gameObject();
        engine::GameObject* b = Row(2, running)->gameObject();
        EXPECT_TRUE(Inside(RectOf(a), list));
        EXPECT_TRUE(Inside(RectOf(b), list));
        EXPECT_FALSE(Overlap(RectOf(a), RectOf(b)));
        PartsInsideAndApart(a);
        PartsInsideAndApart(b);
        PartsInsideAndApart(Shown(2, "Table " + waiting));
        for (auto* go : {Shown(2, "JoinButton"), Shown(2, "SpectateButton"), Shown(2, "AcceptButton"), Shown(2, "DeclineButton")}) {
            ASSERT_NE(go, nullptr);
            const render::DrawItem* top = canvas.layout()->HitTest(RectOf(go).center());
            bool mine = false;
            for (auto* o = top ? top->object : nullptr; o; o = o->parent()) mine = mine || o == go;
            EXPECT_TRUE(mine) << go->name << " is covered";
        }
    }
    EXPECT_EQ(TextOf(Row(2, waiting)->JoinButtonText), "ورود");
    EXPECT_EQ(TextOf(Row(2, waiting)->GameModeText), "معمولی");
}

}  // namespace
}  // namespace lobbytest
