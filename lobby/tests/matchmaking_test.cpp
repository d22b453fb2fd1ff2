// Tables made from the lobby's buttons: the pro search that fills one table and starts its game,
// a friendly table another player finds, and what creation refuses.
#include "lobby/tests/LobbyRig.h"

#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"

namespace {

using lobbytest::LobbyRig;

TEST_F(LobbyRig, FourProSearchesFillOneTableThatStartsItsGame) {
    AllToLobby(4);
    for (std::size_t i = 0; i < 4; ++i) SetLevel(i, 7);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The table list leaves pro tables out; the search finds them all the same.
        EXPECT_EQ(Lobby(i)->CachedRoomList.Count(), 0);
        ASSERT_TRUE(ProSearch(i));
        ASSERT_TRUE(RunUntil([&] { return P(i).client().InRoom(); }, 10));
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "InsideRoomPanel") != nullptr; }, 2));
        if (i + 1 < 4) {
            ASSERT_TRUE(RunUntil([&] {
                return P(i + 1).client().InLobby() && Lobby(i + 1)->LobbyRooms.Count() == 1 &&
                       Lobby(i + 1)->LobbyRooms.GetAt(0).PlayerCount == static_cast<int>(i + 1);
            }, 10));
            EXPECT_EQ(Lobby(i + 1)->LobbyRooms.GetAt(0).MaxPlayers, 4) << "a pro table seats four";
        }
    }
    const std::string room = P(0).client().CurrentRoom()->Name;
    EXPECT_EQ(room.rfind("Shelem", 0), 0u);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(P(i).client().CurrentRoom()->Name, room) << i;
    // Seats by arrival.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(P(i).client().LocalPlayer().CustomProperties.Get(PhotonVar::POSITION).AsInt(-1), static_cast<int>(i));

    // Full: the table closes at once, the game starts three seconds later behind the battle
    // screen, and every member follows the master into the game scene.
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "BattleScreen") != nullptr; }, 10));
    EXPECT_EQ(P(1).app->activeScene(), "Lobby");
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(In(1, [&] { return LevelLoader::main()->PlayerNames[s]->text; }), P(s).client().NickName()) << s;
    ASSERT_TRUE(RunUntil([&] {
        for (std::size_t i = 0; i < 4; ++i)
            if (P(i).app->activeScene() != "MultiPlayerShelem") return false;
        return true;
    }, 15));
    RunFor(1);
    EXPECT_EQ(Shown(1, "BattleScreen"), nullptr) << "the table took the battle screen away";
    auto facts = services.net().FindRoom(room);
    ASSERT_TRUE(facts);
    EXPECT_FALSE(facts->props.Get(LobbyVar::OpenTable).AsBool(true));
    EXPECT_TRUE(facts->props.Get(LobbyVar::Started).AsBool(false));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(facts->props.Get(PhotonVar::Players + std::to_string(s)).AsString(), P(s).client().NickName());
    // A pro table keeps its fixed settings whatever the panel showed.
    EXPECT_EQ(facts->props.Get(LobbyVar::TimeOut).AsByte(), 2);
    EXPECT_EQ(facts->props.Get(LobbyVar::Score).AsByte(), 2);
    EXPECT_EQ(facts->props.Get(LobbyVar::RoomLevel).AsByte(), 0);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(P(i).log->Errors(), 0) << i;

    // Seated at a running pro game, each carries the leaver mark until the game ends; one who
    // walks out meets the penalty in the lobby.
    RunFor(2);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(P(i).app->prefs().HasKey(Keys::Leaver)) << i;
    In(3, [&] { LevelLoader::ReturnToLobby(); });
    ASSERT_TRUE(RunUntil([&] { return InLobby(3); }, 15));
    EXPECT_TRUE(In(3, [&] { return Lobby(3)->PenaltyActive(); }));
    EXPECT_FALSE(P(3).app->prefs().HasKey(Keys::Leaver));
}

TEST_F(LobbyRig, LeavingAProTableStopsItsCountdown) {
    AllToLobby(1);
    SetLevel(0, 7);
    ASSERT_TRUE(ProSearch(0));
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom(); }, 10));
    RunFor(5.5);
    EXPECT_TRUE(Lobby(0)->ProCountdownRunning());
    ASSERT_GE(std::stoi(Lobby(0)->CountDown->text), 5);
    // Out of that table and at once into another: only the new table's wait counts.
    ASSERT_TRUE(Press(0, "LeaveButton"));
    EXPECT_FALSE(Lobby(0)->ProCountdownRunning()) << "stopped as the table is left";
    ASSERT_TRUE(RunUntil([&] { return InLobby(0); }, 10));
    ASSERT_TRUE(Press(0, "ProTableButton"));
    ASSERT_TRUE(Press(0, "CreateButton"));
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom(); }, 10));
    EXPECT_TRUE(Lobby(0)->ProCountdownRunning());
    for (const char* want : {"1 ~ 30s", "2 ~ 30s", "3 ~ 30s"}) {
        EXPECT_EQ(Lobby(0)->CountDown->text, want);
        Frames(60);
    }
}

TEST_F(LobbyRig, AFriendlyTableMadeByOnePlayerIsListedForAnother) {
    AllToLobby(2);
    SetLevel(0, 3);
    ASSERT_TRUE(Press(0, "FriendlyTableButton"));
    ASSERT_NE(Shown(0, "ShelemCreateRoomPanel"), nullptr);
    EXPECT_NE(Shown(0, "FriendlyTableSettings"), nullptr);
    EXPECT_EQ(Shown(0, "ProTableSettings"), nullptr);
    // The first friendly table explains the kind once.
    EXPECT_NE(Shown(0, "FriendlyTableInfo"), nullptr);
    // From level 3 the panel shows the entry fee.
    ASSERT_NE(Shown(0, "FeeObjects"), nullptr);
    EXPECT_EQ(Shown(0, "Fee")->GetComponent<ui::Text>()->text, std::to_string(In(0, [] { return Utils::GameCoin(); })));
    In(0, [&] { Shown(0, "GameSpeed")->GetComponent<ui::HorizontalSelector>()->Next(); });
    ASSERT_TRUE(Press(0, "CreateButton"));
    ASSERT_TRUE(RunUntil([&] { return P(0).client().InRoom(); }, 10));
    const std::string room = P(0).client().CurrentRoom()->Name;

    ASSERT_TRUE(RunUntil([&] { return Lobby(1)->CachedRoomList.ContainsKey(room); }, 10));
    const net::RoomInfo& listed = Lobby(1)->CachedRoomList[room];
    EXPECT_EQ(listed.PlayerCount, 1);
    EXPECT_EQ(listed.MaxPlayers, LobbyVar::MaxPlayers);
    const net::Hashtable& p = listed.CustomProperties;
    EXPECT_EQ(p.size(), 18u) << p.ToString();
    EXPECT_FALSE(p.Contains(LobbyVar::ChatAllowed)) << "kept off the listing";
    EXPECT_TRUE(p.Get(LobbyVar::FriendlyTable).AsBool(false));
    EXPECT_FALSE(p.Get(LobbyVar::PrivateTable).AsBool(true));
    EXPECT_EQ(p.Get(LobbyVar::HostName).AsString(), P(0).client().NickName());
    EXPECT_EQ(p.Get(PhotonVar::PlayerID).AsString(), Gateway(0)->PlayFabID);
    EXPECT_EQ(p.Get(PhotonVar::PlayerLevel).AsInt(-1), 3);
    EXPECT_EQ(p.Get(LobbyVar::TimeOut).AsByte(), 2) << "the speed chosen on the panel";
    EXPECT_EQ(p.Get(LobbyVar::Score).AsByte(), 2);
    auto facts = services.net().FindRoom(room);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->props.Get(LobbyVar::ChatAllowed).AsBool(false));
    // The creator sits nowhere yet at a friendly table.
    EXPECT_FALSE(P(0).client().LocalPlayer().CustomProperties.Contains(PhotonVar::POSITION));
}

TEST_F(LobbyRig, CreationRefusesWhatTheAccountDoesNotAllow) {
    AllToLobby(1);
    struct Case {
        const char* what;
        int level;
        bool vip;
        std::function<bool()> act;
        std::string error;  // empty: the creation panel opens
    };
    const std::vector<Case> cases = {
        {"pro below level 5", 4, true, [&] { return Press(0, "ProTableButton"); }, "Pro tables open at level 5."},
        {"pro at level 5", 5, false, [&] { return Press(0, "ProTableButton"); }, ""},
        {"private without VIP", 9, false, [&] { return Press(0, "PrivateTableButton"); },
         "Private tables are for VIP members only."},
        {"private with VIP", 9, true, [&] { return Press(0, "PrivateTableButton"); }, ""},
        {"longest game without VIP", 9, false,
         [&] {
             return Press(0, "FriendlyTableButton") &&
                    (In(0, [&] { Shown(0, "EndScore")->GetComponent<ui::HorizontalSelector>()->SetIndex(3); }), true) &&
                    Press(0, "CreateButton");
         },
         "The longest games are for VIP members only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLevel(0, c.level);
        SetVip(0, c.vip);
        ASSERT_TRUE(c.act());
        Frames(2);
        EXPECT_EQ(ErrorShown(0), c.error);
        if (c.error.empty()) {
            EXPECT_NE(Shown(0, "ShelemCreateRoomPanel"), nullptr);
        }
        EXPECT_FALSE(P(0).client().InRoom());
        In(0, [&] {
            Lobby(0)->ErrorDialog->CloseWindow();
            Lobby(0)->OnBackButtonClicked();
        });
        Frames(2);
    }
}

}  // namespace

namespace {

// The pro search walks the lobby's rooms in the order they first arrived and takes the first
// one a pro player may join.
TEST_F(LobbyRig, TheProSearchTakesTheFirstFittingRoomOfTheLobby) {
    AllToLobby(1);
    In(0, [&] { Gateway(0)->FriendsName["Enemy"] = {"ban"}; });
    auto room = [](std::string name, int players, net::Hashtable changes) {
        net::RoomInfo r;
        r.Name = std::move(name);
        r.PlayerCount = players;
        r.MaxPlayers = 4;
        r.CustomProperties = {{LobbyVar::OpenTable, true},
                              {LobbyVar::FriendlyTable, false},
                              {LobbyVar::GameType, std::uint8_t(0)},
                              {LobbyVar::ScoreType, std::uint8_t(1)}};
        r.CustomProperties.Merge(changes);
        return r;
    };
    const std::vector<net::RoomInfo> rooms = {
        room("Shelem1", 4, {}),                                         // full
        room("Shelem2", 0, {}),                                         // empty
        room("Shelem3", 2, {{LobbyVar::OpenTable, false}}),             // closed
        room("Shelem4", 2, {{LobbyVar::FriendlyTable, true}}),          // friendly
        room("Shelem5", 2, {{LobbyVar::GameType, std::uint8_t(1)}}),    // Joker
        room("Shelem6", 2, {{LobbyVar::ScoreType, std::uint8_t(0)}}),   // classic scoring
        room("Shelem7", 3, {{"Players2", std::string("Enemy")}}),       // a banned player sits
        room("Shelem8", 1, {}),
        room("Shelem9", 2, {}),
    };
    LobbyMainPanel* lobby = Lobby(0);
    In(0, [&] {
        lobby->LobbyRooms.Clear();
        for (const auto& r : rooms) lobby->LobbyRooms.Set(r.Name, r);
        EXPECT_EQ(lobby->FindProRoom(), "Shelem8");
        lobby->LobbyRooms.Remove("Shelem8");
        EXPECT_EQ(lobby->FindProRoom(), "Shelem9");
        lobby->ScoreType = 0;
        EXPECT_EQ(lobby->FindProRoom(), "Shelem6");
        lobby->ScoreType = 1;
        lobby->LobbyRooms.Remove("Shelem9");
        EXPECT_EQ(lobby->FindProRoom(), "") << "none fits: the search creates a table";
    });
}

}  // namespace
