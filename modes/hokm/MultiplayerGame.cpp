// The online Hokm table: the hakem, the trump choice, the deals and the hand end.
#include "modes/hokm/MultiplayerGame.h"

#include <algorithm>
#include <string>

#include "core/online/OnlineTable.inl"
#include "modes/hokm/HokmRecordCheck.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "core/widgets/ChatPanel.h"
#include "core/widgets/MessageManager.h"

// Plays online Hokm as a chain of states: finding the hakem, the first cards, the trump choice,
// the rest of the deal, the tricks and the hand end. Each state's handler shows its part to every
// member from the snapshot in play, while the master writes the next state into the shared record
// and broadcasts it. StateFinished then ends the current snapshot, at once or after its animation.
// Getters called with false read the snapshot, those called with true read the record, which may
// already be one state ahead.
template class OnlineTable<Hokm::Game>;

namespace Hokm {

namespace {

// The hakem's number comes out of the record and is tested here before it is used to look up a
// hand.
bool IsSeat(int seat) { return seat >= 0 && seat <= 3; }

}  // namespace

// ---------------------------------------------------------------- helpers

bool MultiplayerGame::CheckRecord(const std::vector<std::uint8_t>& data, std::string& why) const {
    // The decoded record is dropped; only whether decoding succeeds counts. The check depends on
    // the table's end score, so the room's game type has to be read first.
    return HokmRecordCheck::Decode(data, GAME_END_SCORE, why).has_value();
}

// Totals 3 and 5 at an end score of 7 give 500 / 7 = 71, rounded down. A total past the end score
// is held at 100, so the result fits the byte, and an end score of zero or less gives 0 instead of
// a division by zero.
std::uint8_t MultiplayerGame::Progress(int a, int b, int end_score) {
    if (end_score <= 0) return 0;
    // Totals come from the master's record: wide, so a forged one cannot overflow.
    return static_cast<std::uint8_t>(std::clamp<long long>(100LL * std::max(a, b) / end_score, 0, 100));
}

// 7 tricks to 4 is worth 1 point; 7 to 0 is worth 2, or 3 when the beaten side has the hakem.
int MultiplayerGame::HandPoints(int loserTricks, bool hakemLost) {
    if (loserTricks > 0) return 1;
    return hakemLost ? 3 : 2;
}

bool MultiplayerGame::ValidModeChoice(std::uint8_t mode, std::uint8_t trump) {
    // The range is checked on the raw byte, before it is cast to the enum.
    if (mode > static_cast<std::uint8_t>(GameMode::Saras)) {
        engine::Debug::LogError("Trump choice refused: no mode " + std::to_string(mode));
        return false;
    }
    const auto m = static_cast<GameMode>(mode);
    if (m != GameMode::Normal) {
        // The modes other than Normal have no trump, so the trump byte is not looked at for them.
        if (IsNares) return true;
        engine::Debug::LogError("Trump choice refused: " + ToString(m) + " is not played at this table");
        return false;
    }
    const int hakem = DataManager->GetCurrentLeader(true);
    // The order of the tests matters: suit and seat are known to be in range before HasSuit looks
    // into the hand.
    if (trump > static_cast<std::uint8_t>(Suits::Hearts) || !IsSeat(hakem) ||
        !DataManager->HasSuit(hakem, static_cast<Suits>(trump))) {
        engine::Debug::LogError("Trump choice refused: the hakem holds no " + std::to_string(trump));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- what the online layer asks of Hokm

std::size_t MultiplayerGame::ScoreChoices() const { return LobbyVar::HokmScore.size(); }

void MultiplayerGame::ReadGameType(const net::Hashtable& props, int scoreIndex) {
    // The index is used as it comes, so the caller must keep it below ScoreChoices().
    GAME_END_SCORE = LobbyVar::HokmScore[scoreIndex];
    // No Joker Hokm: any other type plays Normal.
    IsNares = RoomProperty::ReadIndex(props, LobbyVar::GameType, 3).value_or(0) == static_cast<int>(GameType::Nares);
    gameTypeText_ = Translate(IsNares ? "NaresLobby" : "GameNormal");
    Var::Config() = std::make_shared<GameConfigurationNormal>();
    if (DataManager) DataManager->initialize(Constants::TOTAL_NUMBER_OF_CARDS, false);
}

void MultiplayerGame::ShowTableConfig() { SetCurrentGameConfig(GAME_END_SCORE, gameTypeText_); }

void MultiplayerGame::OnMasterIdle() {
    engine::Debug::LogError("Master is in Idle state");
    // Only this member's local state changes; the record is left alone and nothing is broadcast.
    gameState = GameState::RoundStarted;
}

void MultiplayerGame::ReplaySnapshot() {
    // The handler may already have written the next state to the record. When a team has given up,
    // the check that follows replaces that state with PrematureFinished, so the surrender is the
    // last thing the master sends.
    Game::GameFlow();
    // Here after the state's handler, unlike the Shelem table.
    CheckFinishPremature();
}

void MultiplayerGame::MasterStartsGame() {
    DataManager->RiffleShuffle = true;
    // The shuffle comes before the state change because OnFirstRound searches the pool for its
    // first ace. This method does not broadcast; it only prepares the record.
    DataManager->Shuffle(-1);
    DataManager->SetGameState(GameState::FirstRound);
}

GameState MultiplayerGame::StateAfterCard(bool trickDone) {
    // Asked before the last-card rule, so a hand that is already decided goes straight to the open
    // hands without another card.
    if (DataManager->RoundFinished()) return GameState::SkipTheRest;
    if (trickDone && OneCardLeft()) {
        // Six tricks each: the thirteenth plays itself.
        PlayLastTrick();
        return GameState::SkipTheRest;
    }
    return GameState::TurnSelectingCard;
}

void MultiplayerGame::CleanTrick() {
    // currentTurnPlayer stands for the taker of the trick here: the tag and the trick count below
    // both belong to that seat.
    if (Animator) Animator->SetTagForLastHandCards(currentTurnPlayer);
    for (auto& seat : GamePlayers) seat->ResetPlayedCard();
    // The snapshot still holds the count before this trick.
    const int n = DataManager->GetScore(currentTurnPlayer->PlayerId, false) + 1;
    engine::Debug::Log("all people have played " + std::to_string(n));
    if (CardAnimator* animator = Animator.get()) animator->StartCoroutine(animator->CleanPlayedCards(n));
}

void MultiplayerGame::RestoreTable() {
    SetShown(WaitingForTheLeader, false);
    if (Animator) Animator->ClearAllCardsForReuse();
    ResetAllPlayers();
    // In the middle of a deal the cards are not put back, because OnDealCards deals them with its
    // animation when the state is replayed.
    if (gameState != GameState::DealCards) {
        SyncLastTrick(true);
        SyncCards(true);
    }
    ShowTheCrown(true, true);
    RepositionAllCards();
    currentTurnPlayer = SeatOf(DataManager->GetCurrentTurnPlayer(true));
    DisplayCards(true);
}

// A master in the middle of the deal sends its record, so every member replays the deal of the
// remaining cards.
bool MultiplayerGame::BroadcastOnRestore() const { return gameState == GameState::DealCards && IsMaster(); }

void MultiplayerGame::SyncWonTricks(bool server) {
    const int winner = DataManager->GetLastTrickWinner(server);
    const int ours = DataManager->GetScore(GamePlayers[0]->PlayerId, server);
    const int theirs = DataManager->GetScore(GamePlayers[1]->PlayerId, server);
    // The winner's seat number is turned into a screen index first. Partners sit at even and odd
    // indexes, so index 2 is our partner and counts as ours. A winner outside 0 to 3 means no last
    // trick, which gives false and leaves LastTrickScore alone.
    const bool ourLast = winner >= 0 && winner <= 3 && GetPlayerIndexFromID(winner) % 2 == 0;
    if (!Animator) return;
    if (winner >= 0 && winner <= 3) Animator->LastTrickScore = DataManager->GetScore(winner, server);
    Animator->SyncWonTricks(ours, theirs, ourLast);
}

void MultiplayerGame::BeforeGameEnd() { SetShown(PlayerScoresObject, false); }

// ---------------------------------------------------------------- hakem and hand start

void MultiplayerGame::OnFirstRound() {
    PlaySound("Swoosh");
    const std::vector<std::uint8_t> pool = DataManager->DrawPoolOfCards(false);
    DataManager->SetGameState(GameState::RoundStarted);
    // The card value is tested before its rank is read, so entries that are no cards are passed
    // over.
    auto ace = std::find_if(pool.begin(), pool.end(),
                            [](std::uint8_t c) { return Card::IsCardValue(c) && Card::GetRank(c) == Ranks::Ace; });
    // The pool is dealt round the four seats, so the position gives the seat: a first ace at
    // position 6 makes seat 6 % 4 = 2 the hakem. Every member works this out from the same pool.
    if (ace != pool.end()) DataManager->SetCurrentLeader(static_cast<int>((ace - pool.begin()) % 4));
    else engine::Debug::LogError("No ace in the deck; the hakem stays seat " +
                                 std::to_string(DataManager->GetCurrentLeader(true)));
    stepCO_ = StartCoroutine(FinishAfterHakem(pool));
    if (IsMaster()) BroadCastModifiedData();
}

// The pool is taken by value because OnFirstRound returns while the animation still runs. Without
// an animator the state finishes at once, so the flow does not hang.
engine::Routine MultiplayerGame::FinishAfterHakem(std::vector<std::uint8_t> pool) {
    if (CardAnimator* animator = Animator.get()) co_await animator->DetermineHakemCoroutine(PlayersInScreenOrder(), pool);
    StateFinished(GameState::FirstRound, 0);
}

void MultiplayerGame::OnRoundStarted() {
    ClearTable();
    ReadyToPlay = true;
    UpdateGameScoreBoard(false);
    UpdatePlayersIfAsked();
    if (IsMaster()) {
        // The old hand is cleared before the new one is dealt. The hakem gets the turn and the
        // state is set before the broadcast, so the members receive the first cards and the trump
        // choice together.
        DataManager->ResetRoundData();
        DataManager->RiffleShuffle = true;
        DataManager->Shuffle(-1);
        for (auto& seat : GamePlayers) DataManager->DealCardsToPlayer(seat.get(), Constants::HOKM_INITIAL_CARDS, true);
        DataManager->SetCurrentTurnPlayer(DataManager->GetCurrentLeader(true));
        DataManager->SetGameState(GameState::SelectHokm);
        BroadCastModifiedData();
    }
    StartDeal();
    if (!AmISpectator) StartCoroutine(ShowChatButton(5));
    StartRoundForPlayer();
}

engine::Routine MultiplayerGame::ShowChatButton(float duration) {
    co_await engine::WaitForSeconds(0.2);
    const PlayFabOperation* gateway = PlayFabOperation::instance();
    // Tested after the short wait, so the settings of that moment count.
    if ((gateway && gateway->Mute) || (MyMessageManager && !MyMessageManager->ChatAllowed) || !GameChatPanel) co_return;
    GameChatPanel->OpenChatPanel();
    co_await engine::WaitForSeconds(duration);
    // The panel is tested again because it can disappear during the wait.
    if (GameChatPanel) GameChatPanel->CloseChatPanel();
}

void MultiplayerGame::TestChat() {
    if (GameChatPanel) GameChatPanel->OpenChatPanel();
}

// ---------------------------------------------------------------- trump

void MultiplayerGame::OnSelectHokm() {
    if (MyTimeManager) MyTimeManager->StartTheTiming();
    // Only the master plays for a bot hakem, so a single choice is sent.
    if (Leader && Leader->IsBot && IsMaster()) StartCoroutine(BotSelectHokm());
    if (AmITheLeader()) {
        if (const auto* hand = DataManager->PlayerCards(LocalPlayer(), false)) LocalPlayer()->ShowPlayerCards(*hand);
        SetShown(GameModes, true);
        if (AutoPlay) {
            // OnRoundFinished leaves the table while AFK is set, so the mark is cleared before the
            // automatic choice.
            AFK = false;
            SetGameModeAndTrump(GameMode::Normal, DataManager->BestSuit(LocalPlayer()));
        }
    }
    // The state ends without waiting for the choice, which arrives later through
    // OnGameModeReceived.
    StateFinished(GameState::SelectHokm, 0);
}

void MultiplayerGame::SetGameModeAndTrump(GameMode mode, Suits suit) {
    // A choice that comes too late only closes the buttons.
    if (gameState != GameState::SelectHokm) {
        SetShown(GameModes, false);
        return;
    }
    if (!DataManager) return;
    const int hakem = DataManager->GetCurrentLeader(true);
    // The same rule as in ValidModeChoice, applied before sending. The buttons stay open after the
    // error sound, so the hakem can pick another suit.
    if (mode == GameMode::Normal && (!IsSeat(hakem) || !DataManager->HasSuit(hakem, suit))) {
        PlaySound("Error");
        return;
    }
    CancelAction();
    SetShown(GameModes, false);
    // Nothing is written to the record here; the choice takes effect when the master receives it.
    if (InRoom()) SendModeChoice(mode, suit, hakem);
}

void MultiplayerGame::OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int /*seat*/) {
    engine::Debug::Log("<color=yellow>RPC: GameModeReceived " + std::to_string(mode) + " " + std::to_string(trump) +
                       "</color>");
    if (!ReadyToPlay || !DataManager || !DataManager->Data) return;
    SetShown(GameModes, false);
    // The record's state is asked, not the snapshot's. Once the master has moved it to DealCards,
    // a second choice is ignored.
    if (DataManager->GetGameState(true) != GameState::SelectHokm) return;
    // Every member holds the same record, so all refuse alike and the timers keep running.
    if (!ValidModeChoice(mode, trump)) return;
    CancelAction();
    if (!IsMaster()) return;
    const auto m = static_cast<GameMode>(mode);
    DataManager->SetGameMode(m);
    // Mode, trump, remaining cards and next state go out in one broadcast, so no member sees a
    // trump without the cards that follow it.
    DataManager->SetCurrentTrump(m == GameMode::Normal ? static_cast<Suits>(trump) : Suits::NoSuits);
    DataManager->DealCardsToPlayers();
    DataManager->SetGameState(GameState::DealCards);
    BroadCastModifiedData();
}

void MultiplayerGame::OnDealCards() {
    CancelAction();
    DisplayCards(false);
    SetShown(GameModes, false);
    SetShown(WaitingForTheLeader, false);
    ShowCurrentTrump();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("Emphasize");
    std::vector<std::uint8_t> added;
    // The first five cards are already on the table, so a hand of 13 leaves 8 to animate.
    // Positions from 5 on mean new cards only while the hand is in dealing order, so they are
    // copied before the master sorts.
    if (const auto* hand = DataManager->PlayerCards(LocalPlayer(), false); hand && hand->size() > 5)
        added.assign(hand->begin() + 5, hand->end());
    stepCO_.Stop();
    stepCO_ = StartCoroutine(FinishAfterRest(std::move(added)));
    if (IsMaster()) {
        DataManager->SortCards();
        DataManager->SetGameState(GameState::TurnSelectingCard);
        BroadCastModifiedData();
    }
}

engine::Routine MultiplayerGame::FinishAfterRest(std::vector<std::uint8_t> values) {
    co_await engine::WaitForSeconds(2);
    // The animator is looked up after the pause, not before it. The state finishes only when the
    // deal has been shown, so card play does not start over it.
    if (CardAnimator* animator = Animator.get())
        co_await animator->DealRestOfCardsCoroutine(PlayersInScreenOrder(), values, AmISpectator);
    RepositionAllCards();
    StateFinished(GameState::DealCards, 0);
}

void MultiplayerGame::OnSkipTheRest() {
    const float delay = ShowTheRemainingHands();
    if (IsMaster()) {
        DataManager->SetGameState(GameState::RoundFinished);
        BroadCastModifiedData();
    }
    // The delay keeps the opened hands in view before the hand end follows.
    StateFinished(GameState::SkipTheRest, delay);
}

// ---------------------------------------------------------------- hand end

void MultiplayerGame::OnRoundFinished() {
    SetShown(LastTrickButton, false);
    SetShown(MessageButton, !AmISpectator);
    // Screen seats 0 and 1 stand for the two teams: the local player's and the opponents'.
    CardPlayer* us = GamePlayers[0].get();
    CardPlayer* them = GamePlayers[1].get();
    const int ourTricks = DataManager->GetScore(us->PlayerId, false);
    const int theirTricks = DataManager->GetScore(them->PlayerId, false);
    // These are the totals before this hand. They come from the snapshot, and the master adds the
    // new points to the record further down.
    const int ourTotal = DataManager->GetTotalScore(us, false);
    const int theirTotal = DataManager->GetTotalScore(them, false);
    // Read before the master rotates the hakem, since the points depend on who held the role in
    // this hand.
    Leader = GetLeader(false);
    const bool hakemOurs = Leader && Leader->index % 2 == 0;
    const int seated = NetworkManager ? NetworkManager->SeatedMembers() : 0;

    int points = 0;
    int newTotal = 0;
    const bool weWon = ourTricks >= Constants::HOKM_POINT_NEEDED;
    const bool theyWon = !weWon && theirTricks >= Constants::HOKM_POINT_NEEDED;
    if (weWon) {
        points = HandPoints(theirTricks, !hakemOurs);
        // Points 1, 2 and 3 multiply the trophies by 1, 3 and 5. A 7 to 0 win over the hakem's
        // side with 4 members seated gives 3 points, 5 times the trophies and 4 * 2 * 3 = 24 XP.
        EarnTrophy(GetTotalTrophy() * (2 * points - 1));
        const int xp = seated * 2 * points;
        EarnXP(xp);
        ShowOffTrophyGain(2 * points - 1, xp);
        newTotal = ourTotal + points;
        // The bonus is only gathered here; FinishForPlayer pays it out if the game is won.
        if (theirTotal == 0 && newTotal >= 7) BonusTrophy += 10;
        else if (theirTotal == 6) BonusTrophy += 4;
        if (Animator) Animator->EarnCardsForPoint(static_cast<float>(newTotal), 0, IsItBlueTeam(us->PlayerId));
    } else if (theyWon) {
        points = HandPoints(ourTricks, hakemOurs);
        EarnXP(1);
        newTotal = theirTotal + points;
        if (Animator) Animator->EarnCardsForPoint(static_cast<float>(newTotal), 1, IsItBlueTeam(them->PlayerId));
    } else {
        // No points are given in this case, so the totals and the hakem stay as they are and the
        // master starts another hand.
        engine::Debug::LogError("A hand ended without a side holding seven tricks: " + std::to_string(ourTricks) +
                                " to " + std::to_string(theirTricks));
    }
    if ((weWon || theyWon) && newTotal < GAME_END_SCORE) SitOnSpot();

    if (IsMaster()) {
        if (weWon) {
            // The role moves on only when the hakem's side lost the hand; a winning hakem keeps
            // it.
            if (!hakemOurs) RotateLeader();
            DataManager->AddToTotalScore(LocalPlayer(), points);
        } else if (theyWon) {
            if (hakemOurs) RotateLeader();
            DataManager->AddToTotalScore(them, points);
        }
        DataManager->SetCurrentTrump(Suits::NoSuits);
        DataManager->SetGameMode(GameMode::Normal);
        // Asked after the points are added, so this hand can end the game.
        gameState = GameFinished(0, 0) ? GameState::GameFinished : GameState::RoundStarted;
        DataManager->SetGameState(gameState);
        BroadCastModifiedData();
        PublishProgress(
            Progress(DataManager->GetTotalScore(0, true), DataManager->GetTotalScore(1, true), GAME_END_SCORE));
    }
    // Comes after the master's broadcast, so the others can go on when this member leaves.
    if (AFK) OnQuit();
    else StateFinished(GameState::RoundFinished, 3);
    if (InRoom()) engine::Debug::Log("CurrentRoom:" + RoomName());
}

}  // namespace Hokm
