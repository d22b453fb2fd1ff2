// The lobby's table list and the ways into a table: the rows and what they show, joining, watching
// a game in progress, rejoining a game that was left, switching tables, invitations from friends,
// and what a refused or failed join answers.
#include "lobby/tests/LobbyRig.h"

#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "lobby/JoinRoomInvitation.h"
#include "lobby/RoomListEntry.h"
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

}  // namespace
}  // namespace lobbytest
