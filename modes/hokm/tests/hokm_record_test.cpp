/*
 * Pins the byte form of the Hokm record: the blank record, a round trip, refused input, the round
 * reset and the text dump. Most tests compare Serialize output, so a change in field order or
 * width shows up here. The fixture's log probe catches the errors that a refused Deserialize
 * writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/DataTestSupport.h"
#include "modes/hokm/HokmData.h"
#include "platform/engine/Engine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class HokmRecordTest : public ::testing::Test {
protected:
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    Hokm::ProtectedData d;
};

const Bytes kBlank = {0, 0, 0, 0, 0, 4, 0, 4, 0, 4, 4, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(HokmRecordTest, BlankRecordIs30Bytes) {
    EXPECT_EQ(d.Serialize(), kBlank);
    EXPECT_EQ(kBlank.size(), Hokm::ProtectedData::kBlankSize);
}

TEST_F(HokmRecordTest, RoundTripCarriesTheHakem) {
    d.SetCurrentLeader(2);
    d.player3Cards = {50, 2, 17, 9, 33};
    d.poolOfCards = {1, 5};
    d.SetGameState(GameState::SelectHokm);
    d.SetCurrentTrump(Suits::Diamonds);
    d.Team2Score = 6;
    d.TotalScoreTeam1 = -20;
    Bytes bytes = d.Serialize();
    // A card takes one byte, and five in the hand plus two in the pool make 7. They are written
    // ahead of the hakem, which moves its byte from 6 to 13.
    EXPECT_EQ(bytes.size(), Hokm::ProtectedData::kBlankSize + 7);
    EXPECT_EQ(bytes[6 + 7], 2) << "the hakem takes the game's own byte";
    // -20 as a 32-bit number is 0xFFFFFFEC, stored low byte first in the first four of the last
    // eight bytes.
    EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end() - 4), (Bytes{0xEC, 0xFF, 0xFF, 0xFF}));
    // A byte after the end of the record must not disturb the read.
    bytes.push_back(42);
    Hokm::ProtectedData e;
    ASSERT_TRUE(e.Deserialize(bytes));
    EXPECT_EQ(e.GetCurrentLeader(), 2);
    EXPECT_EQ(e.player3Cards, (AbstractData::Cards{50, 2, 17, 9, 33}));
    EXPECT_EQ(e.Serialize(), d.Serialize());
}

TEST_F(HokmRecordTest, BadFormsAreRejected) {
    d.SetCurrentLeader(1);
    const Bytes before = d.Serialize();
    Bytes badHakem = kBlank;
    badHakem[6] = 4;
    EXPECT_FALSE(d.Deserialize(badHakem));
    EXPECT_EQ(log.Errors("hakem 4"), 1);
    EXPECT_FALSE(d.Deserialize(Bytes(kBlank.begin(), kBlank.end() - 1)));
    EXPECT_EQ(log.Errors("Hokm record ends early"), 1);
    Bytes badMode = kBlank;
    badMode[11] = 7;
    EXPECT_FALSE(d.Deserialize(badMode));
    // A refused read has to leave the record as it was, so hakem 1 is still there after three
    // failures.
    EXPECT_EQ(d.Serialize(), before);
    EXPECT_TRUE(d.Deserialize(kBlank));
    EXPECT_EQ(d.GetCurrentLeader(), 0);
}

TEST_F(HokmRecordTest, RoundResetKeepsTheHakemAndTotals) {
    d.SetCurrentLeader(3);
    d.TotalScoreTeam2 = 5;
    d.player1Cards = {1};
    d.Team1Score = 7;
    d.SetCurrentTurnPlayerId(3);
    d.SetGameMode(GameMode::Saras);
    d.poolOfCards = {9};
    d.ResetBackendData();
    Hokm::ProtectedData fresh;
    fresh.SetCurrentLeader(3);
    fresh.TotalScoreTeam2 = 5;
    fresh.poolOfCards = {9};
    // The expected record sets just the hakem, one total and the pool, so equal bytes show that
    // the hand, trick score, turn seat and mode went back to their defaults.
    EXPECT_EQ(d.Serialize(), fresh.Serialize());
}

TEST_F(HokmRecordTest, DumpNamesTheHakem) {
    d.SetCurrentLeader(1);
    const std::string dump = d.LogValues(false);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(dump.rfind("Backend client Logs\npoolOfCards=\n", 0), 0u);
    EXPECT_NE(dump.find("player3PlayedCard=NoCard\nCurrentLeader=1\nCurrentTurnPlayerId=4\n"), std::string::npos);
    EXPECT_NE(dump.find("CurrentGameMode=Normal\nTeam1Score=0"), std::string::npos);
    EXPECT_EQ(dump.find("Bid="), std::string::npos);
}

}  // namespace
