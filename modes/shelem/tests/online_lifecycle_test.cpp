// The online Shelem table at the edges of a game: the room options, the saved game of a
// rejoining master, a banned creator, the rewards at the game end, "St" and "Progress", the table
// lock and the watchers' seat requests.
#include "modes/shelem/tests/online_shelem_rig.h"

#include "core/crypto/AES.h"
#include "core/online/RoomProperty.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

namespace shelemonline {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One room and the table it must produce: the fields after `props` are compared with the opened
// table. `what` also becomes the suffix of the test's name, so it must be unique and valid in an
// identifier.
struct OptionsCase {
    std::string what;
    net::Hashtable props;
    bool joker, nares;
    int endScore, victory, defeat, discards;
    ScoreType scoreType;
};

// The score type set by Options is erased first, so nullopt yields a room that lacks the key
// altogether, which is a different input from a room with score type 0.
net::Hashtable RoomWith(int gt, int sc, std::optional<int> st) {
    net::Hashtable h = OnlineShelem::Options(gt, sc);
    h.erase(LobbyVar::ScoreType);
    if (st) h[LobbyVar::ScoreType] = std::uint8_t(*st);
    return h;
}

class OnlineShelemOptions : public OnlineShelem, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(OnlineShelemOptions, TheRoomOptionsSetTheTable) {
    const OptionsCase& c = GetParam();
    {
        AddMember(0);
        EnterRoom(c.props);
        OpenTables();
        cluster.Step(2);
        Shelem::MultiplayerGame* t = Table(0);
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->IsJoker, c.joker) << c.what;
        EXPECT_EQ(t->IsNares, c.nares) << c.what;
        EXPECT_EQ(t->GAME_END_SCORE, c.endScore) << c.what;
        EXPECT_EQ(t->VictoryGameTrophy, c.victory) << c.what;
        EXPECT_EQ(t->DefeatGameTrophy, c.defeat) << c.what;
        EXPECT_EQ(t->GameConfig->NUMBER_OF_DISCARDS, c.discards) << c.what;
        EXPECT_EQ(t->GameScoreType, c.scoreType) << c.what;
        // The buttons follow the same flag as the rule, so a table without Nares has to hide each
        // of them.
        for (auto& b : t->NaresButtons) EXPECT_EQ(b->activeSelf(), c.nares) << c.what;
        EXPECT_FALSE(t->ConfigText->text.empty()) << c.what;
    }
}

// Game type 1 brings the joker and six discards instead of four, type 2 brings Nares. The last two
// rows pin the fallbacks: a missing score type counts as Modern, and the unknown game type 9 plays
// with neither joker nor Nares.
INSTANTIATE_TEST_SUITE_P(
    Rooms, OnlineShelemOptions,
    ::testing::Values(
        OptionsCase{"NaresLongest", RoomWith(2, 3, 1), false, true, 2165, 30, 8, 4, ScoreType::Modern},
        OptionsCase{"JokerShortest", RoomWith(1, 0, 0), true, false, 400, 5, 1, 6, ScoreType::Classic},
        OptionsCase{"NormalWithoutScoreType", RoomWith(0, 1, std::nullopt), false, false, 665, 10, 2, 4,
                    ScoreType::Modern},
        OptionsCase{"UnknownTypePlaysNormal", RoomWith(9, 2, 0), false, false, 1165, 20, 5, 4, ScoreType::Classic}),
    [](const auto& info) { return info.param.what; });

// Progress is the larger of the lead and the higher total, as a percentage of the end score,
// rounded down. With 300 to 100 at 665 the total wins: 300/665 gives 45. With -100 to 50 the lead
// of 150 wins and gives 22; -300 to -100 at 365 has a lead of 200, hence 54. A total of 700 is
// capped at 100, and an end score of 0 gives 0 instead of a division by zero.
TEST_F(OnlineShelem, ProgressIsTheLeadOrTheHigherTotalAgainstTheEndScore) {
    struct Case {
        int a, b, end, expected;
    };
    for (const Case& c : {Case{300, 100, 665, 45}, Case{-100, 50, 665, 22}, Case{700, 100, 665, 100},
                          Case{0, 0, 665, 0}, Case{-300, -100, 365, 54}, Case{10, 10, 0, 0}})
        EXPECT_EQ(Shelem::MultiplayerGame::Progress(c.a, c.b, c.end), c.expected) << c.a << " " << c.b;
}

TEST_F(OnlineShelem, AtTheGameEndTheRewardsAreEarnedBeforeTheyAreReleased) {
    FourPlayers();
    ASSERT_TRUE(RunUntil([&] { return AllFinished({0, 1, 2, 3}); }));
    for (std::size_t i = 0; i < 4; ++i) {
        // The gateway's call list is the evidence of order: `release` must occur exactly once,
        // with no trophy call after it.
        const auto& calls = M(i).gateway->calls;
        const auto release = std::find(calls.begin(), calls.end(), "release");
        ASSERT_NE(release, calls.end()) << "member " << i;
        EXPECT_EQ(std::find(release + 1, calls.end(), "release"), calls.end());
        // The search runs backwards, so the hit is the last trophy call. With that call at index
        // 3, base() stands at 4, and a release at index 4 or later passes.
        const auto lastTrophy = std::find_if(calls.rbegin(), calls.rend(),
                                             [](const std::string& c) { return c.rfind("trophy", 0) == 0; });
        ASSERT_NE(lastTrophy, calls.rend()) << "member " << i;
        // base() is one past the last trophy.
        EXPECT_LE(lastTrophy.base() - calls.begin(), release - calls.begin()) << "member " << i;
    }
    // The room tells the lobby that the game runs and how far it is.
    const net::Room* room = C(1).CurrentRoom();
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->CustomProperties.Get(LobbyVar::Started).AsBool());
    int a = 0, b = 0;
    // The totals come from member 0's data and go through Progress with this table's end score of
    // 365, while the property is read from member 1's view of the room, so the value must also
    // have travelled.
    Do(0, [&] {
        a = Parts(0)->data->GetTotalScore(0, true);
        b = Parts(0)->data->GetTotalScore(1, true);
    });
    EXPECT_EQ(room->CustomProperties.Get(PhotonVar::Progress).AsByte(), Shelem::MultiplayerGame::Progress(a, b, 365));
    EXPECT_FALSE(room->IsVisible);
    EXPECT_EQ(room->MaxPlayers, LobbyVar::MaxPlayers);
}

// ---------------------------------------------------------------- the saved game

// A record in the middle of the first trick: seat 1 holds a contract of 120 in Spades and leads.
Bytes MidTrickRecord(engine::App& app) {
    engine::App::Scope s(app);
    auto* go = engine::GameObject::Create("Maker");
    auto* d = go->AddComponent<ShelemDataManager>();
    d->initialize(52, false);
    // The seed is fixed, so the deal is the same on each run. Twelve cards to each of four seats
    // use 48 of the 52 and leave four for the widow.
    d->Shuffle(7);
    for (int seat = 0; seat < 4; ++seat) d->DealCardsToPlayer(seat, 12, true);
    // PlaceBid and PassPlayer take no seat, so the turn has to be set before each call. Seats 0, 2
    // and 3 pass, which leaves the 120 as the contract.
    for (int seat = 0; seat < 4; ++seat) {
        d->SetCurrentTurnPlayer(seat);
        if (seat == 1) d->PlaceBid(120);
        else d->PassPlayer();
    }
    d->AddWidowCardsValuesToPlayer(1, 4);
    // Copied by value, since the removal below changes the very hand the four cards are taken
    // from. Seat 1 goes from 12 to 16 cards with the widow and back to 12.
    const Bytes hand = *d->PlayerCards(1, true);
    d->RemoveCardsFromLeader(Bytes(hand.end() - 4, hand.end()));
    d->SetGameMode(GameMode::Normal);
    d->SetCurrentTrump(d->BestSuit(1));
    d->SetCurrentTurnPlayer(1);
    d->SetGameState(GameState::TurnSelectingCard);
    // The bytes are copied out before the object that holds the component is destroyed.
    Bytes out = *d->GetSerializedData();
    engine::GameObject::DestroyImmediate(go);
    return out;
}

// A save as the table finds it, and what becomes of it. An empty `savedRoom` means that no room
// name is stored. With `quits` set the test returns early, so `outcome` and `keptKey` are not
// compared.
struct SavedCase {
    std::string what;
    std::function<std::string(const Bytes&)> stored;  // the text kept under "CewmfpGqo79"
    std::string savedRoom;
    bool watcher;
    Shelem::MultiplayerGame::SavedGame outcome;
    bool quits, keptKey;
};

class OnlineShelemSavedGame : public OnlineShelem, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(OnlineShelemSavedGame, ARejoiningMasterRestoresOnlyASoundSavedGameOfThisRoom) {
    using SG = Shelem::MultiplayerGame::SavedGame;
    const SavedCase& c = GetParam();
    {
        // In the watcher case member 0 takes no seat and member 1 sits on seat 1. Member 0 still
        // owns the save, so the case shows that a sound save is not enough for a master without a
        // seat.
        AddMember(c.watcher ? -1 : 0);
        if (c.watcher) AddMember(1);
        const Bytes record = MidTrickRecord(*M(0).app);
        // The prefs must be in place before the table opens, because the save is judged by the end
        // of the table's first frame.
        Do(0, [&] {
            auto& prefs = M(0).app->prefs();
            prefs.SetString(Keys::IsItReJoin, "true");
            prefs.SetString(Keys::GameData, c.stored(record));
            if (!c.savedRoom.empty()) prefs.SetString(Keys::RoomName, c.savedRoom);
        });
        EnterRoom(Options());
        std::vector<std::string> errors;
        // The listener is added before OpenTables so that it hears errors logged while the table
        // starts. Quitting cases look for one message in the list; the others need it empty.
        Do(0, [&] {
            M(0).app->log().messageReceived.Add([&](const std::string& m, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Error || type == engine::LogType::Exception) errors.push_back(m);
            });
        });
        OpenTables();
        cluster.Step();  // the table's first frame
        bool kept = false;
        // Read straight after the first frame, so the answer reflects how the table opened and not
        // what later play leaves in the prefs.
        Do(0, [&] { kept = M(0).app->prefs().HasKey(Keys::GameData); });
        EXPECT_EQ(M(0).app->log().Count(engine::LogType::Exception), 0u) << c.what;
        if (c.quits) {
            // The saved game is dropped and the master leaves; the first frame still ran to its end.
            EXPECT_FALSE(kept) << c.what;
            ASSERT_TRUE(RunUntil([&] { return M(0).app->activeScene() == "Lobby"; }, 600)) << c.what;
            // No record at all means that the master did not start a new game in place of the
            // damaged one before leaving.
            EXPECT_TRUE(M(0).records.empty()) << c.what;
            EXPECT_NE(std::find(errors.begin(), errors.end(), "The saved game cannot be restored; it is deleted"),
                      errors.end())
                << c.what;
            return;
        }
        Shelem::MultiplayerGame* t = Table(0);
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->LastSavedGame, c.outcome) << c.what;
        EXPECT_FALSE(t->ConfigText->text.empty()) << c.what;
        EXPECT_EQ(kept, c.keptKey) << c.what;
        EXPECT_TRUE(errors.empty()) << c.what << ": " << (errors.empty() ? "" : errors.front());
        // Restoring resumes the exact bytes: the first record equals the saved one, each seat
        // shows its 12 cards, and play can go on from there to the end.
        if (c.outcome == SG::Restored) {
            ASSERT_FALSE(M(0).records.empty());
            EXPECT_EQ(M(0).records.front(), record) << c.what;
            EXPECT_TRUE(t->ReadyToPlay);
            for (int seat = 0; seat < 4; ++seat)
                EXPECT_EQ(t->SeatOf(seat)->DisplayingCards.size(), 12u) << c.what << " seat " << seat;
            EXPECT_TRUE(RunUntil([&] { return Finished(0); })) << c.what;
        } else {
            // A new game instead.
            EXPECT_TRUE(RunUntil([&] { return ServerState(0) == GameState::TurnSelectingBid; }, 3000)) << c.what;
            ASSERT_FALSE(M(0).records.empty());
            // The first record must come from a fresh deal; equal bytes would mean that the
            // refused save was played after all.
            EXPECT_NE(M(0).records.front(), record) << c.what;
        }
    }
}

using SG = Shelem::MultiplayerGame::SavedGame;
std::string Encrypted(const Bytes& r) { return AES::EncryptFromByteArray(r); }

// Stale saves have a sound record but the wrong room, no room name or a master without a seat: the
// key goes and a new game starts. Damaged ones make the master quit, each for a different reason:
// text that is not Base64, Base64 of 20 bytes, which is no whole number of 16-byte AES blocks, and
// a proper cipher whose three plain bytes are no record.
INSTANTIATE_TEST_SUITE_P(
    Saves, OnlineShelemSavedGame,
    ::testing::Values(
        SavedCase{"ThisRoom", Encrypted, OnlineShelem::kRoom, false, SG::Restored, false, true},
        SavedCase{"AnotherRoom", Encrypted, "Other-Room", false, SG::Stale, false, false},
        SavedCase{"NoRoomMark", Encrypted, "", false, SG::Stale, false, false},
        SavedCase{"NotBase64", [](const Bytes&) { return std::string("not base64!"); }, OnlineShelem::kRoom, false,
                  SG::Damaged, true, false},
        SavedCase{"CutOffCipher", [](const Bytes& r) { return AES::ToBase64(Bytes(r.begin(), r.begin() + 20)); },
                  OnlineShelem::kRoom, false, SG::Damaged, true, false},
        SavedCase{"CipherOfNoRecord", [](const Bytes&) { return AES::EncryptFromByteArray({1, 2, 3}); },
                  OnlineShelem::kRoom, false, SG::Damaged, true, false},
        SavedCase{"Watcher", Encrypted, OnlineShelem::kRoom, true, SG::Stale, false, false}),
    [](const auto& info) { return info.param.what; });

TEST_F(OnlineShelem, AMasterWhoBannedTheCreatorLeavesWithoutStartingAGame) {
    AddMember(0);
    // The ban list of the master's gateway and the PlayerID property of the room name the same ID;
    // that match is what must send the master away.
    M(0).gateway->banned = {"ID9"};
    net::Hashtable props = Options();
    props[PhotonVar::PlayerID] = std::string("ID9");
    EnterRoom(props);
    OpenTables();
    ASSERT_TRUE(RunUntil([&] { return M(0).app->activeScene() == "Lobby"; }, 600));
    EXPECT_TRUE(M(0).records.empty());
}

// ---------------------------------------------------------------- lock and seats

TEST_F(OnlineShelem, TheFriendlyTablesCreatorLocksTheTableForEveryone) {
    AddMember(0, false);
    AddMember(1, false);
    AddMember(-1, false);
    net::Hashtable props = Options(0, 0, 0);
    props[LobbyVar::FriendlyTable] = true;
    EnterRoom(props);
    OpenTables();
    cluster.Step(3);
    EXPECT_TRUE(Parts(0)->lockButton->interactable);
    EXPECT_FALSE(Parts(1)->lockButton->interactable);
    // Member 0 alone makes the call, yet the wait covers three members: the lock has to reach the
    // others before the buttons are compared.
    Do(0, [&] { Table(0)->LockTheTable(); });
    ASSERT_TRUE(RunUntil([&] {
        for (std::size_t i = 0; i < 3; ++i)
            if (Table(i)->OpenTable) return false;
        return true;
    }, 300));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Table(i)->LockButton->activeSelf()) << "member " << i;
        EXPECT_FALSE(Table(i)->UnlockButton->activeSelf()) << "member " << i;
    }
    // A watcher's click on a free seat of a locked table asks for nothing.
    Do(2, [&] { Table(2)->ClickOnPosition(3); });
    cluster.Step(5);
    EXPECT_FALSE(C(2).LocalPlayer().CustomProperties.Contains(PhotonVar::RESERVE));
}

// A `message` without a value means that the error dialog stays closed, which covers success as
// well as the silent refusal of a seat another watcher has asked for.
struct SeatCase {
    std::string what;
    int level, coins;
    bool otherHolds;
    bool reserved;
    std::optional<TranslateKey> message;  // in the error dialog
};

class OnlineShelemSeatRequest : public OnlineShelem, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(OnlineShelemSeatRequest, AWatchersSeatRequestIsCheckedBeforeItIsMade) {
    const SeatCase& c = GetParam();
    {
        AddMember(0, false);
        AddMember(-1, false);
        AddMember(-1, false);
        net::Hashtable props = Options(0, 0, 0);
        props[LobbyVar::RoomLevel] = std::uint8_t(5);
        EnterRoom(props);
        OpenTables();
        cluster.Step(3);
        if (c.otherHolds) {
            // Member 2 reserves seat 2 first, and the steps after it let the property reach member
            // 1 before that member clicks the same seat.
            Do(2, [&] { C(2).SetLocalPlayerProperties({{PhotonVar::RESERVE, 2}}); });
            cluster.Step(5);
        }
        M(1).gateway->level = c.level;
        M(1).gateway->Data.Coin = c.coins;
        Do(1, [&] { Table(1)->ClickOnPosition(2); });
        cluster.Step(5);
        const auto mine = RoomProperty::ReadSeat(C(1).LocalPlayer().CustomProperties, PhotonVar::RESERVE);
        EXPECT_EQ(mine.has_value(), c.reserved) << c.what;
        auto* dialog = Parts(1)->errorDialog.get();
        if (!c.message) {
            EXPECT_FALSE(dialog->isOn()) << c.what;
        } else {
            EXPECT_TRUE(dialog->isOn()) << c.what;
            Do(1, [&] { EXPECT_EQ(dialog->descriptionText, Table(1)->Translate(*c.message)) << c.what; });
        }
    }
}

// AllFine is the baseline and each refusal changes one thing in it: level 1 against the room's 5,
// no coins, or a seat already reserved. A failing row therefore points to one check.
INSTANTIATE_TEST_SUITE_P(
    Requests, OnlineShelemSeatRequest,
    ::testing::Values(SeatCase{"LevelTooLow", 1, 100000, false, false, TranslateKey::ErrorJoinHigherLevel},
                      SeatCase{"TooFewCoins", 10, 0, false, false, TranslateKey::ErrorEnoughCoin},
                      SeatCase{"SeatAlreadyAskedFor", 10, 100000, true, false, std::nullopt},
                      SeatCase{"AllFine", 10, 100000, false, true, std::nullopt}),
    [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace shelemonline
