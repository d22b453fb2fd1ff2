// Round scoring, the safe threshold, the end of a game, score texts, summary rows and rewards.
#include <gtest/gtest.h>

#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/GameConfigurationJoker.h"
#include "core/widgets/SummeryEntry.h"
#include "testing/table_test_support.h"

using namespace tabletest;

namespace {

// Each test gets a fresh rig, because gtest builds a new fixture object per test. Seat 0 is named
// and made Leader up front, since the round scoring test expects "Sara" in the leader label.
class ScoringTest : public ::testing::Test {
protected:
    TableRig rig;
    void SetUp() override {
        rig.Activate();
        rig.Seat(0).PlayerName = "Sara";
        rig.game->Leader = &rig.Seat(0);
    }
    AbstractGame& game() { return *rig.game; }
    // Expected outcome texts go through the same default Localization, so the tests compare keys
    // and hold no wording of their own.
    std::string Text(TranslateKey k) { return Localization::Default().Translate(k); }
};

// One row of the scoring table. There is no column for the other side's score, because that side
// is expected to keep exactly its own points.
struct RoundCase {
    const char* name;
    bool joker;
    int bid;
    int leaderPoints, otherPoints;
    int classic, modern;  // the contract holder's round score under each score type
    TranslateKey outcome;
};

// A made bid pays the points taken in Classic and the bid in Modern: 130 against a bid of 120
// gives 130 or 120. If the others take nothing, both types pay twice the bid. A failed bid costs
// the bid, and twice that once the holder's side has fewer points: 60 against 105 gives -240. A
// bid of 170 scores like 165: 330 made, -330 or -660 lost.
TEST_F(ScoringTest, RoundScoreOverEveryRowClassicAgainstModern) {
    const std::vector<RoundCase> cases = {
        {"bid made, more than bid", false, 120, 130, 35, 130, 120, TranslateKey::ScoreP},
        {"bid made exactly", false, 120, 120, 45, 120, 120, TranslateKey::ScoreP},
        {"others took no trick", false, 120, 165, 0, 240, 240, TranslateKey::ScoreP},
        {"failed, still the larger side", false, 120, 100, 65, -120, -120, TranslateKey::ScoreN},
        {"failed, equal sides", false, 120, 80, 80, -120, -120, TranslateKey::ScoreN},
        {"failed, smaller side", false, 120, 60, 105, -240, -240, TranslateKey::ScoreDoubleN},
        {"Shelem made", false, 165, 165, 0, 330, 330, TranslateKey::ScoreShelemP},
        {"Shelem lost, larger side", false, 165, 150, 15, -330, -330, TranslateKey::ScoreN},
        {"Shelem lost, smaller side", false, 165, 70, 95, -660, -660, TranslateKey::ScoreDoubleN},
        {"Super Shelem made", false, 170, 165, 0, 330, 330, TranslateKey::ScoreShelemP},
        {"Super Shelem lost", false, 170, 150, 15, -330, -330, TranslateKey::ScoreN},
        {"Super Shelem lost badly", false, 170, 70, 95, -660, -660, TranslateKey::ScoreDoubleN},
        {"Joker Shelem made", true, 200, 200, 0, 400, 400, TranslateKey::ScoreShelemP},
        {"Joker bid made", true, 150, 170, 30, 170, 150, TranslateKey::ScoreP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule set is replaced for each row, so a Joker row cannot affect a normal one.
        if (c.joker) game().GameConfig = std::make_shared<GameConfigurationJoker>();
        else game().GameConfig = std::make_shared<GameConfigurationNormal>();
        // The bid is not an argument of CalculateRoundScore, so it has to be in the table data
        // before the call.
        rig.data->highestBid = c.bid;
        for (ScoreType type : {ScoreType::Classic, ScoreType::Modern}) {
            game().GameScoreType = type;
            // Emptied before each call, so that a text left by the previous pass cannot satisfy
            // the check below.
            rig.game->ScoreWindow->descriptionText.clear();
            int leader = 0, other = 0;
            game().CalculateRoundScore(c.leaderPoints, c.otherPoints, leader, other);
            EXPECT_EQ(leader, type == ScoreType::Classic ? c.classic : c.modern);
            EXPECT_EQ(other, c.otherPoints);
            EXPECT_EQ(rig.game->ScoreWindow->descriptionText, Text(c.outcome));
            // Without this, a key that translates to an empty text would match an empty
            // description and pass.
            EXPECT_FALSE(rig.game->ScoreWindow->descriptionText.empty());
            EXPECT_EQ(rig.game->ScoreLeaderName->text, "Sara");
        }
    }
}

// With no rule set the holder scores 0 and the others still get their 65 points. The holder's
// variable starts at 7, so reading 0 afterwards shows that the call really wrote it.
TEST_F(ScoringTest, RoundScoreWithoutRuleSetIsLoggedAndNeutral) {
    LogProbe log(rig.app());
    game().GameConfig.reset();
    int leader = 7, other = 0;
    game().CalculateRoundScore(100, 65, leader, other);
    EXPECT_EQ(leader, 0);
    EXPECT_EQ(other, 65);
    EXPECT_EQ(log.Errors("rule set"), 1);
}

// Classic uses the end score itself. Modern lies one full round below it: 1165 - 165 = 1000 with
// the normal rules and 800 - 200 = 600 with the Joker rules, so the rule set must match the end
// score in each row.
TEST_F(ScoringTest, SafeThresholdByScoreType) {
    struct Case {
        bool joker;
        int end;
        ScoreType type;
        int expected;
    };
    const std::vector<Case> cases = {{false, 1165, ScoreType::Modern, 1000},
                                     {false, 1165, ScoreType::Classic, 1165},
                                     {true, 800, ScoreType::Modern, 600},
                                     {true, 800, ScoreType::Classic, 800}};
    for (const auto& c : cases) {
        if (c.joker) game().GameConfig = std::make_shared<GameConfigurationJoker>();
        else game().GameConfig = std::make_shared<GameConfigurationNormal>();
        game().GAME_END_SCORE = c.end;
        game().GameScoreType = c.type;
        EXPECT_EQ(game().GET_SAFE_THRESHOLD(), c.expected) << c.end;
    }
}

// The end score also serves as the lead that ends a game. With 665, 300 against -400 is a lead of
// 700 and ends it, while -100 against 564 is 664 and does not. Round scores are added first: 600 +
// 65 reaches 665 against 610, but 665 against 665 plays on.
TEST_F(ScoringTest, GameEndsOnScoreOrLeadButNeverOnATie) {
    struct Case {
        int us, them;      // totals in the record
        int add1, add2;    // the round scores passed in
        bool finished;
    };
    const std::vector<Case> cases = {
        {665, 400, 0, 0, true},    // reached the end score
        {500, 500, 0, 0, false},   // neither
        {300, -400, 0, 0, true},   // a lead of 700
        {700, 700, 0, 0, false},   // a tie above the end score does not end it
        {-100, 564, 0, 0, false},  // a lead of 664 only
        {600, 600, 65, 10, true},  // the round's scores count too
        {600, 600, 65, 65, false}, // and can make a tie
    };
    game().GAME_END_SCORE = 665;
    for (const auto& c : cases) {
        rig.data->Data->TotalScoreTeam1 = c.us;
        rig.data->Data->TotalScoreTeam2 = c.them;
        // Cleared for each row, because a set flag alone makes GameFinished return true, as the
        // last check shows.
        game().IsGameFinished = false;
        EXPECT_EQ(game().GameFinished(c.add1, c.add2), c.finished) << c.us << " " << c.them;
    }
    // Once the end has been handled the game stays finished.
    rig.data->Data->TotalScoreTeam1 = rig.data->Data->TotalScoreTeam2 = 0;
    game().IsGameFinished = true;
    EXPECT_TRUE(game().GameFinished(0, 0));
}

TEST_F(ScoringTest, GameEndUsesTheLocalSidesTotals) {
    // Own seat 1: screen 0 is seat 1 (team 2), screen 1 seat 2 (team 1).
    for (int i = 0; i < 4; ++i) rig.Seat(i).PlayerId = (1 + i) % 4;
    game().GAME_END_SCORE = 365;
    rig.data->Data->TotalScoreTeam1 = 100;
    rig.data->Data->TotalScoreTeam2 = 300;
    // The first argument belongs to the local side: 300 + 70 = 370 passes 365. Added to team 1 it
    // would give only 170 against 300, and the game would go on.
    EXPECT_TRUE(game().GameFinished(70, 0));
    game().UpdateGameScoreBoard(true);
    // The board shows the stored totals. The 70 was only passed in for the check and must not
    // appear here.
    EXPECT_EQ(rig.game->TotalScore[0]->text, "100");
    EXPECT_EQ(rig.game->TotalScore[1]->text, "300");
}

// The third argument goes to the seat's score text and the fourth to the effect text. Zero and
// positive values carry a plus sign. Colour follows the flag and not the sign, so +35 on seat 1 is
// still red.
TEST_F(ScoringTest, ScoreTextsAndColours) {
    game().ShowScore(0, true, 120, 120);
    game().ShowScore(1, false, 35, 0);  // zeroed by the safe threshold
    game().ShowScore(2, false, -240, -240);
    EXPECT_EQ(rig.game->PlayerScores[0]->text, "+120");
    EXPECT_EQ(rig.game->ScoreEffectValue[0]->text, "+120");
    EXPECT_EQ(rig.game->PlayerScores[1]->text, "+35");
    EXPECT_EQ(rig.game->ScoreEffectValue[1]->text, "+0");
    EXPECT_EQ(rig.game->PlayerScores[2]->text, "-240");
    EXPECT_EQ(rig.game->PlayerScores[0]->color, engine::Color(0, 1, 0, 1));
    EXPECT_EQ(rig.game->PlayerScores[1]->color, engine::Color(1, 0, 0, 1));
    // The window's texts follow the local seat only.
    EXPECT_EQ(rig.game->ScoreDescription->color, engine::Color(0, 1, 0, 1));
    // Seats 1 and 2 were shown later with the flag false, so green here means that their calls
    // left the window alone.
    EXPECT_EQ(rig.game->ScoreLeaderName->color, engine::Color(0, 1, 0, 1));
    game().ShowScore(7, true, 1, 1);  // no such seat: nothing
}

TEST_F(ScoringTest, SummaryRowIsACopyOfTheTemplateAtTheRowSpot) {
    auto* content = engine::GameObject::Create("Rows", rig.root);
    auto* spot = engine::GameObject::Create("RowSpot", rig.root);
    spot->transform().SetPosition({3, 4, 0});
    auto* templ = engine::GameObject::Create("RowTemplate", rig.root);
    // The template is inactive, so the copy has to be switched on by CreateSummeryEntry itself;
    // the test checks that below.
    templ->SetActive(false);
    auto* e = templ->AddComponent<SummeryEntry>();
    const char* names[] = {"Icon", "Leader", "Bid", "Earned", "Lost", "Us", "Them"};
    // Pointers to the references let one loop fill them. The order must match the names above, or
    // a value would be checked in the wrong column.
    engine::Ref<ui::Text>* fields[] = {&e->Icon, &e->Leader, &e->Bid, &e->Earned, &e->Lost, &e->TotalUs, &e->TotalThem};
    for (int i = 0; i < 7; ++i) *fields[i] = Widget<ui::Text>(templ, names[i]);
    rig.game->SummeryEntryPrefab = templ;
    rig.game->SummeryEntryContent = content;
    rig.game->originalPosition = spot;

    // Seat 1 is on the other side, so its contract score of -120 lands under Lost and the 65
    // points of the local side under Earned.
    game().CreateSummeryEntry(1, "Bot1", 120, -120, 65, 200, 300);
    ASSERT_EQ(content->children().size(), 1u);
    engine::GameObject* row = content->children()[0].get();
    EXPECT_TRUE(row->activeSelf());
    EXPECT_EQ(row->transform().position(), engine::Vec3(3, 4, 0));
    auto* entry = row->GetComponent<SummeryEntry>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Leader->text, "Bot1");
    EXPECT_EQ(entry->Bid->text, "120");
    EXPECT_EQ(entry->Earned->text, "65");  // the other side held the contract: columns change
    EXPECT_EQ(entry->Lost->text, "-120");
    EXPECT_EQ(entry->TotalUs->text, "200");
    EXPECT_EQ(e->Leader->text, "");  // the template is untouched
}

// ---------------------------------------------------------------- rewards

class RewardTest : public ScoringTest {
protected:
    RewardGateway gateway;
    void SetUp() override {
        // gtest calls only the overriding SetUp, so the base version must be called here or the
        // rig would stay inactive and have no leader.
        ScoringTest::SetUp();
        PlayFabOperation::instance() = &gateway;
        // The own id differs from the ids "A", "B" and "C" that the tests give to opponents.
        PlayFabOperation::ID() = "ME";
    }
};

// What the table reports to the gateway; the gateway adds the bonus of a table that is not
// friendly and keeps the pending amounts (backend tests).
TEST_F(RewardTest, TrophiesNeedLevelFiveAndAreReportedWithTheTableKind) {
    struct Case {
        int level;
        bool friendly, spectator;
        int trophy;
        int roundTrophy;
        bool reported;
    };
    const std::vector<Case> cases = {
        {10, false, false, 2, 2, true},
        {10, true, false, 2, 2, true},
        {5, false, false, 3, 3, true},
        {4, false, false, 2, 0, false},   // below level 5
        {10, false, true, 2, 0, false},   // a watcher earns nothing
        {10, false, false, 0, 0, false},  // nothing to earn
    };
    for (const auto& c : cases) {
        // The gateway is shared by all rows, so earlier reports are dropped to let the whole list
        // be compared. That also catches a trophy reported twice.
        gateway.trophies.clear();
        gateway.level = c.level;
        game().FriendlyTable = c.friendly;
        game().AmISpectator = c.spectator;
        // Reset so that a row expecting 0 does not see the trophies of the row before.
        game().RoundTrophy = 0;
        game().EarnTrophy(c.trophy);
        EXPECT_EQ(game().RoundTrophy, c.roundTrophy) << c.level << c.friendly << c.spectator;
        const std::vector<RewardGateway::Report> expected =
            c.reported ? std::vector<RewardGateway::Report>{{c.trophy, c.friendly}} : std::vector<RewardGateway::Report>{};
        EXPECT_EQ(gateway.trophies, expected) << c.level << c.friendly << c.spectator;
    }
}

// Three calls leave two reports. Level 1 does not stop XP, the friendly flag is passed along, and
// the third call is dropped because the player is watching by then.
TEST_F(RewardTest, XpHasNoLevelGateAndIsReportedWithTheTableKind) {
    gateway.level = 1;
    game().EarnXP(3);
    game().FriendlyTable = true;
    game().EarnXP(3);
    game().AmISpectator = true;
    game().EarnXP(3);
    EXPECT_EQ(gateway.xp, (std::vector<RewardGateway::Report>{{3, false}, {3, true}}));
}

// With no gateway, both calls must return before RoundTrophy changes, and the total is 0 as well.
TEST_F(RewardTest, NoGatewayEarnsNothing) {
    PlayFabOperation::instance() = nullptr;
    game().EarnTrophy(5);
    game().EarnXP(5);
    EXPECT_EQ(game().RoundTrophy, 0);
    EXPECT_EQ(game().GetTotalTrophy(), 0);
}

TEST_F(RewardTest, TotalTrophyCountsOpponentsOfLevelFiveOrMore) {
    // Maps a player id to a reduced factor. "A" has no entry and counts 2, "B" counts 1 and "C" is
    // below level 5, so the total is 3.
    gateway.farm = {{"B", 1}};
    rig.Seat(1).PlayFabID = "A", rig.Seat(1).PlayerLevel = 5;   // 2
    rig.Seat(2).PlayFabID = "B", rig.Seat(2).PlayerLevel = 30;  // 1
    rig.Seat(3).PlayFabID = "C", rig.Seat(3).PlayerLevel = 4;   // too low
    EXPECT_EQ(game().GetTotalTrophy(), 3);
    for (int i = 1; i < 4; ++i) rig.Seat(i).ResetPlayerAttributes(i);
    EXPECT_EQ(game().GetTotalTrophy(), 0);  // three bots
}

// Each opponent sends the trophy count times the factor: 2 * 2 = 4 from seat 1 and 2 * 1 = 2 from
// seat 3. Seat 2 is left without an id and sends none, which makes 6 in all.
TEST_F(RewardTest, TrophyShowOffFliesOneTrophyPerPointAndFarmFactor) {
    rig.Seat(1).PlayFabID = "A", rig.Seat(1).PlayerLevel = 9;  // factor 2
    gateway.farm = {{"C", 1}};
    rig.Seat(3).PlayFabID = "C", rig.Seat(3).PlayerLevel = 9;  // factor 1
    game().ShowOffTrophyGain(2, 7);
    // The trophy total starts at +0 and grows as trophies land, while the XP text is complete at
    // once.
    EXPECT_EQ(rig.game->TotalTrophyGain->text, "+0");
    EXPECT_EQ(rig.game->TotalXpGain->text, "+7");
    EXPECT_EQ(rig.game->TrophyPositions[1]->children().size(), 4u);
    EXPECT_EQ(rig.game->TrophyPositions[2]->children().size(), 0u);
    EXPECT_EQ(rig.game->TrophyPositions[3]->children().size(), 2u);
    EXPECT_EQ(rig.game->TrophyPositions[1]->children()[0]->transform().localScale(), engine::Vec3(0.5f, 0.5f, 1));
    rig.Run(2.0f);
    EXPECT_EQ(rig.CountSound("CrownEnd"), 0);
    // The last trophy leaves at (6 + 1) * 0.2 + 2 = 3.4 s and lands a second later.
    rig.Run(3.0f);
    // After 5 seconds in all, every trophy has landed, with one sound for each, and the flown
    // objects are gone from the seat.
    EXPECT_EQ(rig.game->TotalTrophyGain->text, "+6");
    EXPECT_EQ(rig.CountSound("CrownEnd"), 6);
    EXPECT_EQ(rig.game->TrophyPositions[1]->children().size(), 0u);
}

// Seat 1 would give trophies, so only the player's own state can stop the show. The XP text stays
// empty too, so the call must return before writing it.
TEST_F(RewardTest, TrophyShowOffSkipsWatchersAndLowLevels) {
    rig.Seat(1).PlayFabID = "A", rig.Seat(1).PlayerLevel = 9;
    gateway.level = 4;
    game().ShowOffTrophyGain(2, 7);
    game().AmISpectator = true;
    // Raised above the level limit, so that the second call can be stopped only by the watcher
    // flag.
    gateway.level = 9;
    game().ShowOffTrophyGain(2, 7);
    EXPECT_EQ(rig.game->TrophyPositions[1]->children().size(), 0u);
    EXPECT_EQ(rig.game->TotalXpGain->text, "");
}

}  // namespace
