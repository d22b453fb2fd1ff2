// The table controller without a room: creation, presence and subscriptions, the state flow,
// bids, mode and trump, card effects and sounds, the crown, invitations, messages and leaving.
#include <gtest/gtest.h>

#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/services/LevelLoader.h"
#include "core/widgets/ScoreEffect.h"
#include "testing/table_test_support.h"

using namespace tabletest;

namespace {

// The view angle is 124 - width / height * 43.47, held between 60 and 100, so a tall screen gets a
// larger angle. A square screen gives 124 - 43.47 = 80.53, and 1280 x 720 gives about 46.7, raised
// to 60. A height of 0 must give the lower limit as well.
TEST(TableCameraTest, FieldOfViewUsesTheRealScreenRatio) {
    struct Case {
        int w, h;
        float fov;
    };
    const std::vector<Case> cases = {
        {1080, 2340, 100},    // 103.9 is limited to 100
        {2340, 1080, 60},     // 29.8 is raised to 60
        {720, 1280, 99.548f}, // 124 - 0.5625 * 43.47: an integer ratio would give 100
        {1000, 1000, 80.53f},
        {1280, 720, 60},
        {800, 0, 60},         // no screen yet
    };
    for (const auto& c : cases) EXPECT_NEAR(AbstractGame::FieldOfViewFor(c.w, c.h), c.fov, 0.01f) << c.w << "x" << c.h;
}

// The table is not activated here, because some tests first set the screen, a preference, the
// gateway or the hub that creation depends on. Derived fixtures activate it in their own SetUp.
class ControllerTest : public ::testing::Test {
protected:
    TableRig rig;
    TestGame& game() { return *rig.game; }
    std::string Text(const char* name) { return Localization::Default().Translate(name); }
    std::string Text(TranslateKey k) { return Localization::Default().Translate(k); }
};

TEST_F(ControllerTest, CreationSetsTheCameraAndFourBotSeats) {
    rig.app().device().screenWidth = 720;
    rig.app().device().screenHeight = 1280;
    // Screen size and preference have to be in place before Activate(), since the camera and
    // CanPlayOutOfTurn are set during creation.
    rig.app().prefs().SetString(Keys::PrePlay, "true");
    rig.Activate();
    EXPECT_NEAR(rig.camera->fieldOfView, 99.548f, 0.01f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.Seat(i).PlayerId, i);
        EXPECT_EQ(rig.Seat(i).index, i);
        EXPECT_TRUE(rig.Seat(i).IsBot);
        EXPECT_EQ(rig.Seat(i).Animator, rig.animator);
    }
    EXPECT_EQ(game().LocalPlayer(), &rig.Seat(0));
    EXPECT_TRUE(game().CanPlayOutOfTurn);
}

TEST_F(ControllerTest, PreSelectionIsOffWithoutThePreference) {
    rig.Activate();
    EXPECT_FALSE(game().CanPlayOutOfTurn);
}

// Both the gateway and the hub have to be present when the table is enabled. With the hub alone
// nothing is subscribed and no presence is sent.
TEST_F(ControllerTest, SubscribesAndPublishesPresenceOnlyWithAGateway) {
    HubFake hub;
    RizaDuzi::instance() = &hub;
    rig.Activate();  // no gateway: the hub is skipped too
    EXPECT_TRUE(hub.statuses.empty());
    EXPECT_TRUE(hub.InviteFriends.Empty());

    RewardGateway gateway;
    PlayFabOperation::instance() = &gateway;
    // The table was enabled before the gateway existed, so it is turned off and on to run the
    // subscription again.
    rig.tableObject->SetActive(false);
    rig.tableObject->SetActive(true);
    ASSERT_EQ(hub.statuses.size(), 1u);
    EXPECT_EQ(hub.statuses[0].status, 6);
    EXPECT_EQ(hub.statuses[0].message, "1");  // not in a room

    gateway.ShowMessage.Raise("Saved", true);
    EXPECT_TRUE(rig.message->isOn());
    EXPECT_EQ(rig.message->descriptionText, "Saved");
    EXPECT_EQ(rig.message->titleText, "");
    gateway.ShowMessage.Raise("Failed", false);
    EXPECT_TRUE(rig.error->isOn());
    EXPECT_EQ(rig.error->descriptionText, "Failed");

    // Disabling removes both subscriptions, or an event raised later would still reach an inactive
    // table.
    rig.tableObject->SetActive(false);
    EXPECT_TRUE(gateway.ShowMessage.Empty());
    EXPECT_TRUE(hub.InviteFriends.Empty());
    EXPECT_EQ(hub.statuses.size(), 1u);  // presence is not changed on leaving
}

TEST_F(ControllerTest, CreationAsksTheGatewayForTheLeagueBoard) {
    RewardGateway gateway;
    PlayFabOperation::instance() = &gateway;
    rig.Activate();
    EXPECT_EQ(gateway.leaderboardRequests, 1);
}

// Each delayed call has its own timer and reads gameState when it fires. After 0.4 s nothing has
// run, after 0.6 s the first call has, and after 1.1 s the second has too, with the state set in
// between.
TEST_F(ControllerTest, DelayedFlowsRunLaterAndDoNotCancelEachOther) {
    rig.Activate();
    game().gameState = GameState::RoundStarted;
    game().GameFlowWithDelay(0.5f);
    game().GameFlowWithDelay(1.0f);
    rig.Run(0.4f);
    EXPECT_TRUE(game().flows.empty());
    rig.Run(0.2f);
    ASSERT_EQ(game().flows.size(), 1u);
    game().gameState = GameState::RoundFinished;  // the later one runs on the state of its time
    rig.Run(0.5f);
    ASSERT_EQ(game().flows.size(), 2u);
    EXPECT_EQ(game().flows[1], GameState::RoundFinished);
    EXPECT_EQ(game().handlers, (std::vector<std::string>{"OnRoundStarted", "OnRoundFinished"}));
}

TEST_F(ControllerTest, DispatchRunsTheStatesHandlerAndNothingForStatesWithout) {
    rig.Activate();
    for (GameState s : {GameState::Idle, GameState::SortCards, GameState::GameStarted, GameState::TurnSelectingCard}) {
        game().gameState = s;
        game().GameFlow();
    }
    EXPECT_EQ(game().handlers, (std::vector<std::string>{"OnGameStarted", "OnTurnSelectingCard"}));
    game().AllAnimationsFinished();
    // Four flows came from the loop, including the two states without a handler;
    // AllAnimationsFinished() runs the flow once more, which makes five.
    EXPECT_EQ(game().flows.size(), 5u);
}

// A bid counts only if it is above the highest so far: 120 against 120 is a pass, 125 against 120
// stands. There is also a floor, since with a highest bid of 0 a bid of 90 is a pass and 100 is
// accepted.
TEST_F(ControllerTest, BidNotAboveTheHighestIsAPass) {
    rig.Activate();
    struct Case {
        int highest, bid;
        bool pass;
    };
    for (const Case& c : std::vector<Case>{{120, 120, true}, {120, 125, false}, {0, 90, true}, {125, 120, true}, {0, 100, false}}) {
        rig.data->passes = 0;
        rig.data->bids.clear();
        rig.data->highestBid = c.highest;
        game().SetBidForPlayer(c.bid);
        EXPECT_EQ(rig.data->passes, c.pass ? 1 : 0) << c.highest << " " << c.bid;
        EXPECT_EQ(rig.data->bids, c.pass ? std::vector<int>{} : std::vector<int>{c.bid});
    }
}

// Puts the table at the moment of choosing, with both panels open and a leader who holds only
// hearts and clubs, so spades can serve as the refused suit.
class ModeTest : public ControllerTest {
protected:
    void SetUp() override {
        rig.Activate();
        rig.data->leader = 0;
        rig.data->Data->player1Cards = {C(Ranks::Ace, Suits::Hearts), C(Ranks::Two, Suits::Clubs)};
        game().Leader = &rig.Seat(0);
        game().gameState = GameState::SelectGameMode;
        rig.game->GameModes->SetActive(true);
        rig.game->WaitingForTheLeader->SetActive(true);
    }
};

TEST_F(ModeTest, NormalModeNeedsASuitTheLeaderHolds) {
    game().OnNormalModeSelected(static_cast<int>(Suits::Spades));
    EXPECT_EQ(rig.CountSound("Error"), 1);
    EXPECT_TRUE(rig.game->GameModes->activeSelf());  // the chooser stays open
    EXPECT_EQ(game().gameState, GameState::SelectGameMode);

    game().OnNormalModeSelected(static_cast<int>(Suits::Hearts));
    EXPECT_FALSE(rig.game->GameModes->activeSelf());
    EXPECT_FALSE(rig.game->WaitingForTheLeader->activeSelf());
    EXPECT_EQ(rig.data->GetGameMode(true), GameMode::Normal);
    EXPECT_EQ(rig.data->GetCurrentTrump(true), Suits::Hearts);
    // The trump is kept twice, in the record and in Card, where the sorting of a hand reads it, so
    // a choice has to set both.
    EXPECT_EQ(Card::TrumpSuit(), Suits::Hearts);
    EXPECT_TRUE(rig.game->TrumpSigns[3]->activeSelf());
    EXPECT_EQ(rig.game->ScreenAnimation->triggerHistory, std::vector<std::string>{"Emphasize"});
    EXPECT_EQ(game().gameState, GameState::TurnSelectingCard);
    // The state moves on at once, but its flow comes after a delay of up to 1 s, so nothing has
    // been dispatched yet.
    EXPECT_TRUE(game().flows.empty());
    rig.Run(1.0f);
    EXPECT_EQ(game().flows, std::vector<GameState>{GameState::TurnSelectingCard});
}

// A mode without trump is accepted whatever the leader holds; it records NoSuits and lights a sign
// of its own, number 4, after the four suit signs.
TEST_F(ModeTest, NoTrumpModesNeedNoSuit) {
    game().OnNaresModeSelected();
    EXPECT_EQ(rig.data->GetGameMode(true), GameMode::Naras);
    EXPECT_EQ(rig.data->GetCurrentTrump(true), Suits::NoSuits);
    EXPECT_TRUE(rig.game->TrumpSigns[4]->activeSelf());
    EXPECT_EQ(rig.CountSound("Error"), 0);
}

TEST_F(ModeTest, AChoiceOutsideTheModeStateOnlyHidesTheChooser) {
    // The choice arrives when the state has already moved on, so the mode stays Normal. Running
    // 1.5 s, longer than the delay after a valid choice, shows that no flow was queued either.
    game().gameState = GameState::TurnSelectingCard;
    game().OnSarasModeSelected();
    EXPECT_FALSE(rig.game->GameModes->activeSelf());
    EXPECT_EQ(rig.data->GetGameMode(true), GameMode::Normal);
    rig.Run(1.5f);
    EXPECT_TRUE(game().flows.empty());
}

TEST_F(ModeTest, ASuitNumberThatIsNoSuitIsRefused) {
    LogProbe log(rig.app());
    // Suit numbers run from 0 to 3, so 9 is refused with an error and the state still waits for a
    // choice.
    game().OnNormalModeSelected(9);
    EXPECT_EQ(log.Errors("suit"), 1);
    EXPECT_EQ(game().gameState, GameState::SelectGameMode);
}

TEST_F(ControllerTest, TrumpSignFollowsTheDisplayedRecord) {
    rig.Activate();
    struct Case {
        GameMode mode;
        Suits trump;
        int sign;  // -1 none
    };
    // Signs 0 to 3 follow the suit number in Normal mode, while 4 to 6 stand for the three modes
    // without trump. Normal without a trump shows no sign.
    const std::vector<Case> cases = {{GameMode::Normal, Suits::Spades, 0}, {GameMode::Normal, Suits::Clubs, 2},
                                     {GameMode::Normal, Suits::NoSuits, -1}, {GameMode::Naras, Suits::NoSuits, 4},
                                     {GameMode::AceNaras, Suits::NoSuits, 5}, {GameMode::Saras, Suits::NoSuits, 6}};
    for (const auto& c : cases) {
        rig.data->Data->SetGameMode(c.mode);
        rig.data->Data->SetCurrentTrump(c.trump);
        game().ShowCurrentTrump();
        // All seven are checked, because the sign lit by the case before has to go out again.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(rig.game->TrumpSigns[i]->activeSelf(), i == c.sign) << i;
    }
}

TEST_F(ControllerTest, CardSoundsByEffect) {
    rig.Activate();
    struct Case {
        const char* name;
        Suits led;
        int playedBefore;  // cards already in the trick, the card itself counted
        std::uint8_t card;
        bool byLeader;
        const char* sound;
    };
    // Spades are trump. A cut as the fourth card has its own sound unless the leader himself plays
    // it; an ace off the led suit and a ten of the led suit have theirs. When no suit has been
    // led, even an ace gets the plain flip.
    const std::vector<Case> cases = {
        {"last cut by an opponent", Suits::Hearts, 4, C(Ranks::Three, Suits::Spades), false, "Dagger"},
        {"last cut by the leader", Suits::Hearts, 4, C(Ranks::Three, Suits::Spades), true, "CardFlip"},
        {"ace of another suit", Suits::Hearts, 2, C(Ranks::Ace, Suits::Clubs), false, "Slam"},
        {"a ten", Suits::Hearts, 2, C(Ranks::Ten, Suits::Hearts), false, "Fat"},
        {"a lead", Suits::NoSuits, 1, C(Ranks::Ace, Suits::Clubs), false, "CardFlip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& d = *rig.data->Data;
        d.SetCurrentTrump(Suits::Spades);
        d.SetCurrentSuit(c.led);
        std::uint8_t* slots[] = {&d.player1PlayedCard, &d.player2PlayedCard, &d.player3PlayedCard, &d.player4PlayedCard};
        // The filled slots tell how far the trick has come: with 4 the card is the last one, with
        // 2 it is not. 255 marks a slot without a card.
        for (int i = 0; i < 4; ++i) *slots[i] = i < c.playedBefore ? C(Ranks::Four, Suits::Hearts) : 255;
        CardPlayer& seat = rig.Seat(1);
        // Gives the seat one card to play, since the case before has used up its own.
        seat.SyncDisplayingCards(1);
        game().currentTurnPlayer = &seat;
        game().Leader = c.byLeader ? &seat : &rig.Seat(0);
        ui::AudioClips::ClearHistory();
        game().AnimateSelectedCard(c.card);
        rig.Run(0.5f);
        EXPECT_EQ(rig.CountSound(c.sound), 1);
        EXPECT_EQ(seat.PlayedCard->card_value, c.card);
    }
}

TEST_F(ControllerTest, CardEffectTests) {
    rig.Activate();
    auto& d = *rig.data->Data;
    d.SetCurrentTrump(Suits::Diamonds);
    d.SetCurrentSuit(Suits::Clubs);
    // A cut is a trump played when another suit was led. The two of diamonds cuts into clubs,
    // while the two of clubs only follows the lead.
    EXPECT_TRUE(game().IsItTavorn(C(Ranks::Two, Suits::Diamonds)));
    EXPECT_FALSE(game().IsItTavorn(C(Ranks::Two, Suits::Clubs)));
    EXPECT_FALSE(game().IsItLastTavorn(C(Ranks::Two, Suits::Diamonds)));  // not the fourth card
    d.SetCurrentSuit(Suits::Diamonds);
    EXPECT_FALSE(game().IsItTavorn(C(Ranks::Two, Suits::Diamonds)));  // trump led: no cut
    // With diamonds led, the ace of another suit counts as fat and the ace of diamonds does not,
    // but a ten of the led suit does count. Without a led suit neither rank counts.
    EXPECT_TRUE(game().IsItAceFat(C(Ranks::Ace, Suits::Spades)));
    EXPECT_FALSE(game().IsItAceFat(C(Ranks::Ace, Suits::Diamonds)));
    EXPECT_TRUE(game().IsItTenFat(C(Ranks::Ten, Suits::Diamonds)));
    d.SetCurrentSuit(Suits::NoSuits);
    EXPECT_FALSE(game().IsItAceFat(C(Ranks::Ace, Suits::Spades)));
    EXPECT_FALSE(game().IsItTenFat(C(Ranks::Ten, Suits::Spades)));
    EXPECT_FALSE(game().IsThereAcePlayed());
    d.player3PlayedCard = C(Ranks::Ace, Suits::Hearts);
    EXPECT_TRUE(game().IsThereAcePlayed());
}

// Rejects one chosen byte and allows everything else. 255 is no card, so until a test sets the
// field no card is refused.
struct RefusingDataManager : TableDataManager {
    std::uint8_t refused = 255;
    bool CanPlayThisCard(std::uint8_t c) override { return c != refused; }
};

TEST(TableBackendTest, APlayedCardEntersTheRecordAndAnIllegalOneIsReplaced) {
    engine::App app(Options());
    engine::App::Scope scope(app);
    LogProbe log(app);
    auto* go = engine::GameObject::Create("Table");
    // The object stays inactive while its components are added, so the game's activation finds
    // DataManager already set and initialized.
    go->SetActive(false);
    auto* dm = go->AddComponent<RefusingDataManager>();
    dm->initialize(52, true);
    auto* game = go->AddComponent<TestGame>();
    game->DataManager = dm;
    go->SetActive(true);

    auto& d = *dm->Data;
    d.player2Cards = {C(Ranks::Two, Suits::Hearts), C(Ranks::King, Suits::Clubs)};
    // Turn ids start at 0 while the record's fields start at 1, so turn 1 belongs to player2.
    d.SetCurrentTurnPlayerId(1);
    game->SetBackEndForPlayCard(C(Ranks::King, Suits::Clubs));
    EXPECT_EQ(d.player2PlayedCard, C(Ranks::King, Suits::Clubs));
    EXPECT_EQ(d.GetCurrentSuit(), Suits::Clubs);
    EXPECT_EQ(d.poolOfCards, std::vector<std::uint8_t>{C(Ranks::King, Suits::Clubs)});
    EXPECT_EQ(log.Errors(), 0);

    // The next seat tries a card it may not play: its first card goes instead, the lead stays.
    d.player3Cards = {C(Ranks::Five, Suits::Spades), C(Ranks::Ace, Suits::Clubs)};
    d.SetCurrentTurnPlayerId(2);
    dm->refused = C(Ranks::Five, Suits::Spades);
    game->SetBackEndForPlayCard(C(Ranks::Five, Suits::Spades));
    EXPECT_EQ(log.Errors("Played an invalid card"), 1);
    // The refused Five of Spades stands first in the hand, so the replacement is the Ace of Clubs,
    // the only card the rule allows here. Only that card leaves the hand.
    EXPECT_EQ(d.player3PlayedCard, C(Ranks::Ace, Suits::Clubs));
    EXPECT_EQ(d.GetCurrentSuit(), Suits::Clubs);
    EXPECT_EQ(d.player3Cards, std::vector<std::uint8_t>{C(Ranks::Five, Suits::Spades)});
}

// While cards are being dealt the local seat shows five of its eight cards; in a later state the
// same call shows them all. The other seat's cards stay face down in both.
TEST_F(ControllerTest, DisplayCardsShowsFiveCardsWhileDealingAndHidesTheOthers) {
    rig.Activate();
    rig.Seat(0).IsLocal = true;
    auto& d = *rig.data->Data;
    for (int i = 0; i < 8; ++i) d.player1Cards.push_back(C(static_cast<Ranks>(i), Suits::Hearts));
    rig.Seat(1).SyncDisplayingCards(3);
    game().gameState = GameState::DealCards;
    game().DisplayCards(true);
    ASSERT_EQ(rig.Seat(0).DisplayingCards.size(), 5u);
    EXPECT_TRUE(rig.Seat(0).DisplayingCards[0]->faceUp);
    game().gameState = GameState::TurnSelectingCard;
    game().DisplayCards(true);
    EXPECT_EQ(rig.Seat(0).DisplayingCards.size(), 8u);
    for (auto& c : rig.Seat(1).DisplayingCards) EXPECT_FALSE(c->faceUp);

    // Greying follows the table's rule; reset restores every card.
    game().eligible = false;
    // False applies the rule, and with eligible off the card goes to half brightness; true
    // restores it even though eligible is still off.
    game().HighlightEligibleCards(false);
    EXPECT_EQ(rig.Seat(0).DisplayingCards[0]->spriteRenderer->color, engine::Color(0.5f, 0.5f, 0.5f, 1));
    game().HighlightEligibleCards(true);
    EXPECT_EQ(rig.Seat(0).DisplayingCards[0]->spriteRenderer->color, engine::Color::white());
}

TEST_F(ControllerTest, SpectatorSeesAllHandsFaceDown) {
    rig.Activate();
    game().AmISpectator = true;
    rig.data->Data->player1Cards = {C(Ranks::Two, Suits::Hearts)};
    // The seat has two cards and the record only one, so a size of 2 proves that the record was
    // not used for a watcher.
    rig.Seat(0).SyncDisplayingCards(2);
    game().DisplayCards(true);
    EXPECT_EQ(rig.Seat(0).DisplayingCards.size(), 2u);  // the record is not shown to a watcher
    for (auto& c : rig.Seat(0).DisplayingCards) EXPECT_FALSE(c->faceUp);
}

class CrownTest : public ControllerTest {
protected:
    void SetUp() override {
        rig.Activate();
        rig.game->WaitingForTheLeader->SetActive(false);
        rig.game->Crown->SetActive(false);
    }
    engine::Vec3 CrownAt() { return rig.game->Crown->transform().position(); }
    engine::Vec3 SpotOf(int i) { return rig.game->Crowns[i]->transform().position(); }
};

TEST_F(CrownTest, RapidCrownStandsAtOnceUnderTheLeadersSeat) {
    rig.data->leader = 2;
    // The second argument skips the flight: the crown is placed within the call, with no start
    // sound and no frames run. It becomes the first child of the leader's seat object.
    game().ShowTheCrown(true, true);
    EXPECT_EQ(game().Leader, &rig.Seat(2));
    EXPECT_EQ(game().CrownPosition, 2);
    EXPECT_TRUE(rig.game->Crown->activeSelf());
    EXPECT_EQ(rig.game->Crown->parent(), rig.game->Players[2].get());
    EXPECT_EQ(rig.game->Players[2]->children()[0].get(), rig.game->Crown.get());
    EXPECT_EQ(CrownAt(), SpotOf(2));
    EXPECT_EQ(rig.CountSound("CrownStart"), 0);
}

TEST_F(CrownTest, CrownFliesToANewLeaderAndTheOthersWait) {
    rig.data->leader = 1;
    game().ShowTheCrown(true, false);
    EXPECT_EQ(rig.CountSound("CrownStart"), 1);
    // After 1 s the waiting sign is still hidden; by 2.2 s the crown has arrived at full size and
    // the sign is shown.
    rig.Run(1.0f);
    EXPECT_FALSE(rig.game->WaitingForTheLeader->activeSelf());
    rig.Run(1.2f);
    EXPECT_NEAR(CrownAt().x, SpotOf(1).x, 1e-3);
    EXPECT_NEAR(CrownAt().y, SpotOf(1).y, 1e-3);
    EXPECT_EQ(rig.game->Crown->transform().localScale(), engine::Vec3(1, 1, 1));
    EXPECT_TRUE(rig.game->WaitingForTheLeader->activeSelf());  // the local player is not the leader

    // The same leader again: no second flight.
    game().ShowTheCrown(true, false);
    EXPECT_EQ(rig.CountSound("CrownStart"), 1);
}

TEST_F(CrownTest, TheLeaderHimselfDoesNotWait) {
    rig.data->leader = 0;
    rig.Seat(0).IsBot = false;
    game().ShowTheCrown(true, false);
    rig.Run(2.5f);
    EXPECT_FALSE(rig.game->WaitingForTheLeader->activeSelf());
}

TEST_F(CrownTest, NoLeaderResetsTheCrown) {
    rig.data->leader = 3;
    game().ShowTheCrown(true, true);
    // Seats run from 0 to 3, so 4 means no leader. The waiting sign is turned on next to show that
    // the reset hides it.
    rig.data->leader = 4;
    rig.game->WaitingForTheLeader->SetActive(true);
    game().ShowTheCrown(true, true);
    EXPECT_EQ(game().Leader, nullptr);
    EXPECT_EQ(game().CrownPosition, -1);
    EXPECT_FALSE(rig.game->Crown->activeSelf());
    EXPECT_FALSE(rig.game->WaitingForTheLeader->activeSelf());
    // The crown was a child of seat 3, so it has to go back beside the seats, or it would stay
    // attached to the former leader.
    EXPECT_EQ(rig.game->Crown->parent(), rig.game->Players[0]->parent());
    rig.Step(2);
    EXPECT_EQ(CrownAt(), engine::Vec3(0, 0, 0));
}

// The hub is installed after activation, so the table is not subscribed to it; the tests call
// InvitedToGame() directly and the hub only collects the buffer.
class InviteTest : public ControllerTest {
protected:
    HubFake hub;
    void SetUp() override {
        rig.Activate();
        RizaDuzi::instance() = &hub;
    }
};

TEST_F(InviteTest, ShelemInvitationShowsScoreModeSpeedAndScoreType) {
    // The numbers after the room are the mode, the end score, the speed and the score type. Mode,
    // speed and type are option positions counted from 0: 1 is the joker mode and the second
    // speed, 0 the first score type.
    game().InvitedToGame("Ali", "A1", "Room7", 1, 665, 1, 0);
    const auto speeds = Text(TranslateKey::PropertyGameSpeedOptions);
    const std::string speed = speeds.substr(speeds.find(',') + 1, speeds.find(',', speeds.find(',') + 1) - speeds.find(',') - 1);
    const auto types = Text("PropertyGameScoreTypeOptions");
    const std::string classic = types.substr(0, types.find(','));
    EXPECT_TRUE(rig.message->isOn());
    EXPECT_EQ(rig.message->titleText, "Ali");
    EXPECT_EQ(rig.message->descriptionText, Text(TranslateKey::InviteToRoom) + "\n665 - " + Text("JokerLobby") +
                                                " - " + speed + " - " + Text("GameScoreType") + " " + classic);
    ASSERT_EQ(hub.InviteBuffer.size(), 1u);
    EXPECT_EQ(hub.InviteBuffer[0].room_name, "Room7");
    EXPECT_EQ(hub.InviteBuffer[0].game_end_score, 665);
    EXPECT_EQ(rig.CountSound("Invite"), 1);
}

TEST_F(InviteTest, HokmInvitationShowsHandsModeAndSpeed) {
    // With this version text the 7 is shown as a number of hands, 7x, and the score type is left
    // out although one is passed.
    Utils::AppVersion() = "Hokm_1.0";
    game().InvitedToGame("", "A1", "Room7", 0, 7, 1, 1);
    const auto speeds = Text(TranslateKey::PropertyGameSpeedOptions);
    const std::string speed = speeds.substr(speeds.find(',') + 1, speeds.find(',', speeds.find(',') + 1) - speeds.find(',') - 1);
    EXPECT_EQ(rig.message->titleText, "");
    EXPECT_EQ(rig.message->descriptionText, Text(TranslateKey::InviteToRoom) + "\n7x - " + Text("GameNormal") + " - " + speed);
}

TEST_F(InviteTest, OptionPositionsFromAnotherPlayerAreCheckedAgainstTheLists) {
    // Positions 9, 42 and -1 lie outside their lists. Each is shown as empty text instead of being
    // used as an index, and the invitation is still displayed and buffered.
    game().InvitedToGame("Ali", "A1", "Room7", 9, 665, 42, -1);
    EXPECT_EQ(rig.message->descriptionText,
              Text(TranslateKey::InviteToRoom) + "\n665 -  -  - " + Text("GameScoreType") + " ");
    EXPECT_EQ(hub.InviteBuffer.size(), 1u);
}

TEST_F(ControllerTest, InvitationArrivesThroughTheHubWhileEnabled) {
    RewardGateway gateway;
    HubFake hub;
    PlayFabOperation::instance() = &gateway;
    RizaDuzi::instance() = &hub;
    rig.Activate();
    // Gateway and hub were both set before activation, so the raised event reaches the table
    // through its subscription.
    hub.InviteFriends.Raise("Ali", "A1", "R", 0, 365, 0, 1);
    EXPECT_EQ(hub.InviteBuffer.size(), 1u);
    EXPECT_EQ(rig.message->titleText, "Ali");
}

class LeaveTest : public ControllerTest {
protected:
    int lobbyLoads = 0;
    void SetUp() override {
        rig.app().RegisterScene("Lobby", [this](engine::App&) { ++lobbyLoads; });
        rig.Activate();
    }
};

TEST_F(LeaveTest, QuitWithoutALoaderGoesStraightToTheLobby) {
    game().QuitWithDelay(1);
    // The delay is 1 s: at 0.9 s the table is still there, and at 1.1 s the lobby has been loaded
    // once.
    rig.Run(0.9f);
    EXPECT_EQ(lobbyLoads, 0);
    rig.Run(0.2f);
    EXPECT_EQ(lobbyLoads, 1);
    EXPECT_FALSE(rig.app().prefs().HasKey(Keys::GameData));  // not in a room: nothing saved
}

TEST_F(LeaveTest, OkOnAFinishedGameReturnsToTheLobby) {
    game().IsGameFinished = true;
    game().OnOkClicked();
    rig.Step(2);
    EXPECT_EQ(lobbyLoads, 1);
}

TEST_F(LeaveTest, OkDuringAGameCountsTheRoundIntoTheTotals) {
    auto* fx = engine::GameObject::Create("ScoreEffect", rig.root)->AddComponent<ScoreEffect>();
    fx->ScoreText[0] = Widget<ui::Text>(rig.root, "Box0Text");
    fx->ScoreText[0]->text = "100";
    fx->AnimationTime = 0.5f;
    rig.game->ScoreEffectManager = fx;
    // The round's 20 is added to the 100 shown, giving 120. The round score is cleared at once,
    // while the text needs the animation to reach its total. The game is not finished, so OK does
    // not load the lobby.
    game().MyRoundScore = 20;
    game().TheirRoundScore = 0;
    game().OnOkClicked();
    EXPECT_EQ(game().MyRoundScore, 0);
    rig.Run(2);
    EXPECT_EQ(fx->ScoreText[0]->text, "120");
    EXPECT_EQ(lobbyLoads, 0);
}

TEST_F(ControllerTest, AdvertismentButtonHides) {
    rig.Activate();
    game().ShowAdvertisment();
    EXPECT_FALSE(rig.game->AdButton->activeSelf());
}

TEST_F(ControllerTest, LastTrickIsShownWithItsWinnersScreenIndex) {
    rig.Activate();
    // The seats turn with the viewer: screen indexes 0 to 3 hold players 2, 3, 0 and 1. The
    // winner, player 3, must therefore be passed on as screen index 1.
    for (int i = 0; i < 4; ++i) rig.Seat(i).PlayerId = (2 + i) % 4;  // own seat 2
    auto& d = *rig.data->Data;
    d.player1LastTrick = C(Ranks::Two, Suits::Clubs);
    d.player2LastTrick = C(Ranks::Three, Suits::Clubs);
    d.player3LastTrick = C(Ranks::Four, Suits::Clubs);
    d.player4LastTrick = C(Ranks::Five, Suits::Clubs);
    d.LastTrickWinner = 3;
    game().ShowLastTrick();
    EXPECT_EQ(rig.animator->LastTrickWinner, 1);  // seat 3 sits at screen index 1
    EXPECT_EQ(rig.animator->CardObjectsWithTag("LastHand").size(), 4u);

    LogProbe log(rig.app());
    d.LastTrickWinner = 4;  // no trick yet
    // A marker value shows that ShowLastTrick() leaves the animator's winner alone when the record
    // names no seat; it only logs a warning.
    rig.animator->LastTrickWinner = 255;
    game().ShowLastTrick();
    EXPECT_EQ(rig.animator->LastTrickWinner, 255);
    EXPECT_EQ(log.Warnings("No last trick"), 1);
}

}  // namespace
