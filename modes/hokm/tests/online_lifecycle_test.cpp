// The online Hokm table at the edges of a game: the room options and a rejoining master's saved
// game, resumed in the middle of the deal.
#include "modes/hokm/tests/online_hokm_rig.h"

#include "core/crypto/AES.h"
#include "modes/hokm/HokmData.h"
#include "platform/ui/widgets/Text.h"

namespace hokmonline {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct OptionsCase {
    std::string what;
    int gameType, score;
    bool nares;
    int endScore, victory, defeat;
};

class OnlineHokmOptions : public OnlineHokm, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OnlineHokmOptions, TheRoomOptionsSetTheTable) {
    const OptionsCase& c = GetParam();
    AddMember(0);
    EnterRoom(Options(c.gameType, c.score));
    OpenTables();
    cluster.Step(2);
    Hokm::MultiplayerGame* t = Table(0);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->IsJoker);
    EXPECT_EQ(t->IsNares, c.nares);
    EXPECT_EQ(t->GAME_END_SCORE, c.endScore);
    EXPECT_EQ(t->VictoryGameTrophy, c.victory);
    EXPECT_EQ(t->DefeatGameTrophy, c.defeat);
    Do(0, [&] { EXPECT_EQ(Parts(0)->data->TOTAL_NUMBER_OF_CARDS, 52); });
    for (auto& b : t->NaresButtons) EXPECT_EQ(b->activeSelf(), c.nares);
    EXPECT_EQ(t->ConfigText->text.rfind(std::to_string(c.endScore) + "x - ", 0), 0u) << t->ConfigText->text;
}

INSTANTIATE_TEST_SUITE_P(Rooms, OnlineHokmOptions,
                         ::testing::Values(OptionsCase{"JokerPlaysNormal", 1, 0, false, 3, 5, 1},
                                           OptionsCase{"NaresLongest", 2, 3, true, 10, 30, 8},
                                           OptionsCase{"Normal", 0, 2, false, 7, 20, 5}),
                         [](const auto& info) { return info.param.what; });

// A record in the middle of the deal: the hakem (seat 1) chose trump and the 32 other cards are
// dealt, not yet shown.
Bytes DealRecord(engine::App& app) {
    engine::App::Scope s(app);
    auto* go = engine::GameObject::Create("Maker");
    auto* d = go->AddComponent<HokmDataManager>();
    d->initialize(52, false);
    d->Shuffle(5);
    for (int seat = 0; seat < 4; ++seat) d->DealCardsToPlayer(seat, 5, true);
    d->SetCurrentLeader(1);
    d->SetCurrentTurnPlayer(1);
    d->SetGameMode(GameMode::Normal);
    d->SetCurrentTrump(d->BestSuit(1));
    d->DealCardsToPlayers();
    d->SetGameState(GameState::DealCards);
    Bytes out = *d->GetSerializedData();
    engine::GameObject::DestroyImmediate(go);
    return out;
}

TEST_F(OnlineHokm, AMasterResumingInTheDealSendsItsRecordAndPlaysOn) {
    AddMember(0);
    const Bytes record = DealRecord(*M(0).app);
    Do(0, [&] {
        auto& prefs = M(0).app->prefs();
        prefs.SetString(Keys::IsItReJoin, "true");
        prefs.SetString(Keys::GameData, AES::EncryptFromByteArray(record));
        prefs.SetString(Keys::RoomName, kRoom);
    });
    EnterRoom(Options(0, 0));
    OpenTables();
    cluster.Step();
    ASSERT_TRUE(Table(0));
    EXPECT_EQ(Table(0)->LastSavedGame, Hokm::MultiplayerGame::SavedGame::Restored);
    ASSERT_TRUE(RunUntil([&] { return M(0).records.size() >= 2; }, 3000));
    // The first record queued is the broadcast of the saved one; the deal then goes on to play.
    EXPECT_EQ(M(0).records[0], record);
    Hokm::ProtectedData next;
    ASSERT_TRUE(next.Deserialize(M(0).records[1]));
    EXPECT_EQ(next.GetGameState(), GameState::TurnSelectingCard);
    ASSERT_TRUE(RunUntil([&] { return Finished(0); }));
    EXPECT_EQ(Errors(0), 0u);
}

}  // namespace
}  // namespace hokmonline
