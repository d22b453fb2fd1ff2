// Hostile members at an online Shelem table: records the master never made (well-formed lies) are
// refused by every member, the record before them stays, and the game goes on to its end; a
// member's grab for the master role or another's seat is refused by the service.
#include "modes/shelem/ShelemData.h"
#include "modes/shelem/tests/online_shelem_rig.h"

namespace shelemonline {
namespace {

using Record = std::vector<std::uint8_t>;

TEST_F(OnlineShelem, ForgedRecordsAreRefusedByEveryMemberAndTheGameFinishes) {
    FourPlayers();
    ASSERT_TRUE(RunUntil([&] { return ServerState(0) == GameState::TurnSelectingCard; }));

    struct Forgery {
        const char* what;
        std::function<void(Shelem::ProtectedData&)> forge;
    };
    const std::vector<Forgery> forgeries{
        {"a card in two hands", [](auto& d) { d.player2Cards.push_back(d.player1Cards.front()); }},
        {"a joker at a 52-card table", [](auto& d) { d.player1Cards.front() = 53; }},
        {"two cards passed to another hand", [](auto& d) {
             for (int k = 0; k < 2; ++k) {
                 d.player1Cards.push_back(d.player2Cards.back());
                 d.player2Cards.pop_back();
             }
         }},
        {"no seat on turn in card play", [](auto& d) { d.CurrentTurnPlayerId = 4; }},
        {"a bid no seat can make", [](auto& d) { d.player1Bid = 131; }},
        {"a total past any end", [](auto& d) { d.TotalScoreTeam2 = 2000000000; }},
    };
    std::size_t refused = 0;
    auto sendForged = [&](const Record& bytes, const char* what) {
        SCOPED_TRACE(what);
        std::vector<std::uint64_t> before;
        for (std::size_t i = 0; i < 4; ++i) before.push_back(M(i).app->log().ErrorCount());
        Do(0, [&] { C(0).Rpc("BroadCastGameData", net::RpcTarget::All, {net::Value(bytes)}); });
        ASSERT_TRUE(RunUntil([&] {
            for (std::size_t i = 0; i < 4; ++i)
                if (M(i).app->log().ErrorCount() == before[i]) return false;
            return true;
        }, 600));
        ++refused;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NE(ServerRecord(i), bytes) << "member " << i;
            EXPECT_EQ(std::count(M(i).records.begin(), M(i).records.end(), bytes), 0) << "member " << i;
        }
    };
    for (const auto& f : forgeries) {
        Shelem::ProtectedData d;
        ASSERT_TRUE(d.Deserialize(ServerRecord(0)));
        f.forge(d);
        sendForged(d.Serialize(), f.what);
    }
    Record trailing = ServerRecord(0);
    trailing.push_back(0);
    sendForged(trailing, "a byte after the record");

    // A member that is not the master reaches for the master role and for another's seat.
    const int master = C(0).LocalPlayer().ActorNumber;
    Do(2, [&] {
        C(2).SetMasterClient(C(2).LocalPlayer().ActorNumber);
        C(2).SetPlayerProperties(C(1).LocalPlayer().ActorNumber, {{"Position", net::Value(2)}});
    });

    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    ExpectSameRecords({0, 1, 2, 3});
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(M(i).app->log().ErrorCount(), refused) << "member " << i << ": one error per forged record";
        EXPECT_EQ(C(i).MasterClient()->ActorNumber, master) << "member " << i;
        EXPECT_EQ(C(i).GetPlayer(C(1).LocalPlayer().ActorNumber)->CustomProperties.Get("Position").AsInt(-1), 1);
    }
    M(0).errors.clear();
    for (std::size_t i = 1; i < 4; ++i) M(i).errors.clear();
}

}  // namespace
}  // namespace shelemonline
