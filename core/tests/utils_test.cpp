/*
 * Checks the small shared helpers against fixed tables of inputs and results: player codes, the
 * running game and its names, level experience, entry fees, saving, deck checks and card tests.
 * Much of what the helpers read is kept per engine app, such as the version, the gateway instance
 * and the preferences, so each test runs in a fresh app that is made current first. Tests set that
 * state, call a helper, and compare its result together with the log. A fake gateway supplies the
 * VIP status on which the fee depends.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/cards/Card.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "core/services/PlayFabOperation.h"
#include "testing/DataTestSupport.h"
#include "core/util/Utils.h"
#include "platform/engine/Engine.h"

namespace {

// A gateway that answers only what the routines here ask of it.
struct FakeGateway : PlayFabOperation {
    // The only answer a test varies; the other overrides return fixed values or do nothing, so
    // that the class can be created.
    bool vip = false;
    bool VipStatus() const override { return vip; }
    int GetLevel() const override { return 1; }
    void GetLeaderboardAroundMe() override {}
    void RefreshNextReset() override {}
    void AddNewTrophy(int, bool) override {}
    void AddNewXP(int, bool) override {}
    void ReleaseRewards() override {}
    void ResetTrophyAndXP() override {}
    void AddNewOpponent(const std::string&) override {}
    int GetTrophyFarm(const std::string&) const override { return 0; }
    void AddCoin(int) override {}
    bool BeefWithThisPlayerById(const std::string&) const override { return false; }
    void DownloadProfilePicture(const std::string&, ui::Image*) override {}
};

class UtilsTest : public ::testing::Test {
protected:
    // The order matters: the scope needs the app, and the log probe needs both. They are torn down
    // the other way round.
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
};

TEST_F(UtilsTest, PlayerCodeRoundTripsAndWraps) {
    struct Case {
        std::string id;
        std::string code;     // encoded
        std::string decoded;  // decoding the code
    };
    // The shift is 0x1A2B3C4D.
    const std::vector<Case> cases = {
        {"0000000000ABCDEF", "1A2B3C4D00ABCDEF", "0000000000ABCDEF"},
        {"a1b2c3d4e5f6a7b8", "BBDE0021e5f6a7b8", "A1B2C3D4e5f6a7b8"},  // lower case read, upper written
        {"FFFFFFFF12345678", "1A2B3C4C12345678", "FFFFFFFF12345678"},  // wraps past 2^32
        {"E5D4C3B3", "00000000", "E5D4C3B3"},
        {"ABC", "1A2B4709", "00000ABC"},                               // short ids grow to eight digits
    };
    // The first eight hex digits are read as a 32-bit number, the shift is added modulo 2^32, and
    // the rest of the id is copied unchanged. For "ABC" that is 00000ABC + 1A2B3C4D = 1A2B4709.
    // Decoding subtracts the shift, but it can't restore lower case or a short length, so the
    // table keeps the decoded form separately.
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::DecodeEncodeID(c.id, true), c.code) << c.id;
        EXPECT_EQ(Utils::DecodeEncodeID(c.code, false), c.decoded) << c.id;
    }
    // Decoding below zero wraps too.
    EXPECT_EQ(Utils::DecodeEncodeID("00000001", false), "E5D4C3B4");
    // An empty id has no digits to read, and the G in the next one falls within the first eight
    // characters; both throw instead of giving a made-up code.
    EXPECT_THROW(Utils::DecodeEncodeID("", true), std::invalid_argument);
    EXPECT_THROW(Utils::DecodeEncodeID("1234G678ABCD", false), std::invalid_argument);
    EXPECT_NO_THROW(Utils::DecodeEncodeID("12345678ZZZZ", false)) << "only the first eight are read";
}

TEST_F(UtilsTest, RunningGameFollowsTheAppVersion) {
    EXPECT_FALSE(Utils::IsItShelem()) << "an unset version means Hokm";
    Utils::AppVersion() = "Shelem1.0.4";
    EXPECT_TRUE(Utils::IsItShelem());
    EXPECT_EQ(Utils::GetCurrentGame(), "Shelem");
    EXPECT_EQ(Utils::GetLevelBoardName(), "LevelShelem");
    EXPECT_EQ(Utils::GetLeaderBoardName(), "MonthlyShelem");
    // A room belongs to the game whose name it carries, so a Hokm room is refused while Shelem
    // runs.
    EXPECT_TRUE(Utils::IsThisRoomInMyGame("Shelem#123"));
    EXPECT_FALSE(Utils::IsThisRoomInMyGame("Hokm#123"));
    Utils::AppVersion() = "Hokm1.0.4";
    EXPECT_EQ(Utils::GetLevelBoardName(), "LevelHokm");
    EXPECT_EQ(Utils::GetLeaderBoardName(), "MonthlyHokm");
    EXPECT_EQ(Utils::GetGameVersionKey(), "GameVersionAndroid");

    // The version is kept per app: a second app starts with an empty one, although the first has
    // just been set to Hokm.
    engine::App other{{.echoLog = false}};
    engine::App::Scope s(other);
    EXPECT_TRUE(Utils::AppVersion().empty());
}

TEST_F(UtilsTest, LevelExperienceStopsGrowingAtEighty) {
    // The value is 50 + 110 * level up to level 80: 50 + 110 * 79 = 8740 and 50 + 110 * 80 = 8850.
    // From there it is flat, so level 200 gives 8850 too.
    const std::vector<std::pair<int, int>> cases = {{0, 50}, {1, 160}, {79, 8740}, {80, 8850}, {200, 8850}};
    for (auto [level, xp] : cases) EXPECT_EQ(Utils::GetLevelExperience(level), xp) << level;
}

TEST_F(UtilsTest, EntryFeeByGameAndVipStatus) {
    struct Case {
        const char* version;
        bool gateway, vip;
        int fee;
    };
    const std::vector<Case> cases = {
        {"Shelem", true, false, 40}, {"Hokm", true, false, 30}, {"Shelem", true, true, 20},
        {"Hokm", true, true, 15},    {"Shelem", false, false, 40},
    };
    // VIP status halves the fee, from 40 to 20 for Shelem and from 30 to 15 for Hokm. With no
    // gateway the status can't be asked, and the full fee applies.
    for (const Case& c : cases) {
        FakeGateway gateway;
        gateway.vip = c.vip;
        PlayFabOperation::instance() = c.gateway ? &gateway : nullptr;
        Utils::AppVersion() = c.version;
        EXPECT_EQ(Utils::GameCoin(), c.fee) << c.version << " vip " << c.vip;
    }
    EXPECT_EQ(PlayFabOperation::instance(), nullptr) << "a destroyed gateway is no longer the instance";
}

TEST_F(UtilsTest, GatewayStaticsArePerApp) {
    FakeGateway gateway;
    PlayFabOperation::instance() = &gateway;
    PlayFabOperation::ID() = "0000000000ABCDEF";
    gateway.ContentData = PlayFabOperation::TitleData{{"EmailName", "a@b.c"}};
    EXPECT_EQ(gateway.TitleValue("EmailName"), "a@b.c");
    // A missing key gives nullopt, so a caller can tell it from a key stored with an empty value.
    EXPECT_EQ(gateway.TitleValue("EmailServer"), std::nullopt);
    {
        engine::App other{{.echoLog = false}};
        // While this scope is active the statics resolve to the other app, which has neither
        // gateway nor id. When the block ends, the outer app is current again and its gateway is
        // still there.
        engine::App::Scope s(other);
        EXPECT_EQ(PlayFabOperation::instance(), nullptr);
        EXPECT_TRUE(PlayFabOperation::ID().empty());
    }
    EXPECT_EQ(PlayFabOperation::instance(), &gateway);
    PlayFabOperation::instance() = nullptr;
}

TEST_F(UtilsTest, SaveGameStateStoresTheRecordAsAesText) {
    // No record means nothing is written, so the key does not even come into being.
    Utils::SaveGameState(std::nullopt);
    EXPECT_FALSE(app.prefs().HasKey(Keys::GameData));
    const std::vector<std::uint8_t> bytes{0, 0, 0, 0, 0, 4, 0, 4, 0, 4, 4, 0};
    Utils::SaveGameState(bytes);
    ASSERT_TRUE(app.prefs().HasKey(Keys::GameData));
    // The number logged is the size of the plain record, here 12 bytes, not the length of the
    // encrypted text.
    EXPECT_TRUE(log.Has("Saving GameState 12"));
    EXPECT_EQ(AES::DecryptToByteArray(app.prefs().GetString(Keys::GameData)), bytes);
    Utils::SaveGameState(std::vector<std::uint8_t>{7});
    // A new save replaces the old one; nothing of the 12 earlier bytes is left.
    EXPECT_EQ(AES::DecryptToByteArray(app.prefs().GetString(Keys::GameData)), (std::vector<std::uint8_t>{7}));
    EXPECT_ANY_THROW(Utils::SaveGameState(std::vector<std::uint8_t>{})) << "the encryption refuses an empty array";
}

TEST_F(UtilsTest, DeckHealthCheck) {
    std::vector<std::uint8_t> deck52, deck54;
    // The loop puts 0 to 51 into deck52 and only 52 and 53 into deck54; the insert below then adds
    // the first 52 in front, which makes 54 cards.
    for (int i = 0; i < 54; ++i) (i < 52 ? deck52 : deck54).push_back(static_cast<std::uint8_t>(i));
    deck54.insert(deck54.begin(), deck52.begin(), deck52.end());
    EXPECT_TRUE(Utils::DeckHealthCheck(deck52, 52));
    EXPECT_TRUE(Utils::DeckHealthCheck(deck54, 54));
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_FALSE(Utils::DeckHealthCheck({}, 52));
    EXPECT_EQ(log.Errors(), 0) << "an empty pool is not an error";
    EXPECT_FALSE(Utils::DeckHealthCheck(deck54, 52));
    EXPECT_EQ(log.Errors("Number of pool cards is 54"), 1);
    auto twice = deck52;
    // Card 0 now appears twice and card 10 is missing. The count is still 52, so only the check
    // for duplicates can catch it.
    twice[10] = 0;
    EXPECT_FALSE(Utils::DeckHealthCheck(twice, 52));
    EXPECT_EQ(log.Errors("Critical error: found two Two of Spades cards in the pool"), 1);
    auto joker = deck52;
    // Card 53 is valid in a deck of 54 but out of range for 52. The count is right and nothing
    // repeats, so this reaches the range check.
    joker[10] = 53;
    EXPECT_FALSE(Utils::DeckHealthCheck(joker, 52));
    EXPECT_EQ(log.Errors("not in the deck"), 1);
}

TEST_F(UtilsTest, CardAndBidTests) {
    // Dividing by four puts these cards in groups 3, 8 and 12, plus 52 and 53; the ordinary ones
    // below fall in groups 0, 7 and 11. 255 lies outside the deck and must give false. The cast to
    // int makes a failure print a number and not a character.
    for (std::uint8_t c : {12, 13, 32, 35, 48, 51, 52, 53}) EXPECT_TRUE(Utils::IsItFat(c)) << int(c);
    for (std::uint8_t c : {0, 3, 28, 44, 47, 255}) EXPECT_FALSE(Utils::IsItFat(c)) << int(c);
    // Here 90 still counts as a pass and 91 is already a real bid, so the border lies between
    // them.
    for (int bid : {90, 24, 18, 0}) EXPECT_TRUE(Utils::IsItPassBid(bid)) << bid;
    for (int bid : {95, 100, 91, 205}) EXPECT_FALSE(Utils::IsItPassBid(bid)) << bid;
    EXPECT_EQ(Utils::SuitToIndex(Suits::Hearts), 3);
    // The trump suit is shared state read at the time of the call: Hearts moves from index 3 to 4
    // once it is trump, while Clubs keeps 2.
    Card::TrumpSuit() = Suits::Hearts;
    EXPECT_EQ(Utils::SuitToIndex(Suits::Hearts), 4);
    EXPECT_EQ(Utils::SuitToIndex(Suits::Clubs), 2);
}

}  // namespace
