#pragma once
// The online table of either game: the layer between a game's single-player table and the room.
// The room's master client alone changes the server record (shuffles, deals, ends hands and the
// game, acts for bots and timed-out players) and broadcasts it whole after each such step. Card
// plays and the other choices travel as calls through the server; every member checks them
// against its own server record, applies them and queues snapshots of the result. The snapshot
// queue replays each record into the client record and runs the dispatcher; each handler says
// when its snapshot is done.
//
// Everything here is the same at both tables; a game derives `OnlineTable<ItsGame>` and fills the
// hooks at the end (its own calls, its room options, how a card play ends, the restore of its own
// widgets). The definitions are in OnlineTable.inl, instantiated once by each game.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/online/OnlineTableSupport.h"
#include "core/online/StallWatch.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class RoomSession;
namespace engine {
class GameObject;
}
class StateManager;
class TimeManager;
namespace net {
class Client;
struct RpcCall;
}  // namespace net

template <class Table>
class OnlineTable : public Table {
public:
    // The single-player table's members the online layer works with.
    using Table::AFK, Table::AmISpectator, Table::Animator, Table::CameraDestination, Table::CanDoAction,
        Table::Celebration, Table::CheckIfTrickHasEnded, Table::DataManager, Table::DefeatGameTrophy,
        Table::DisplayCards, Table::ErrorDialog, Table::FriendlyTable, Table::GAME_END_SCORE, Table::GameFinished,
        Table::GameModeState, Table::GameModes, Table::GamePlayers, Table::GetPlayerIndexFromID,
        Table::HighlightEligibleCards, Table::InRoom, Table::IsGameFinished, Table::IsLocalPlayer, Table::IsNares,
        Table::LastTrickButton, Table::LocalPlayer, Table::MyRoundScore, Table::MyRuleBasedPlayer,
        Table::NaresButtons, Table::OnQuit, Table::OpenScoreWindow, Table::OpenTable, Table::PlayerScoresObject,
        Table::PlaySound, Table::PostCardEvent, Table::ProfilePanelOpr, Table::QuitWithDelay, Table::ReadyToPlay,
        Table::ResetAllPlayers, Table::ResetEvent, Table::ResumeButton, Table::RoomLevel, Table::RoomName,
        Table::ScoreDescription, Table::ScoreLeaderName, Table::ScreenAnimation, Table::SeatOf, Table::SendRpc,
        Table::SetBackEndForPlayCard, Table::SetShown, Table::ShowMessage, Table::StartCoroutine,
        Table::TheirRoundScore, Table::Translate, Table::UpdateGameScoreBoard, Table::UpdatePlayerPositions,
        Table::UpdateProfilePic, Table::VictoryGameTrophy, Table::EarnTrophy, Table::BonusTrophy,
        Table::currentTurnPlayer, Table::gameObject, Table::gameState, Table::selectedCard;

    // ---- scene references ----
    engine::Ref<StateManager> MyStateManager;
    engine::Ref<TimeManager> MyTimeManager;
    engine::Ref<RoomSession> NetworkManager;
    engine::Ref<engine::GameObject> WaitingForTheHost;
    engine::Ref<engine::GameObject> MessageButton;
    std::array<engine::Ref<engine::GameObject>, 4> GiveUpSign{};
    engine::Ref<engine::GameObject> LockButton, UnlockButton;

    // ---- state ----
    std::array<bool, 4> GiveUpStatus{};  // by screen index
    bool SimulateDisconnect = false;
    GameState SimulateDisconnectState = GameState::Idle;
    int DisconnectedPlayer = -1;
    bool ShouldUpdatePlayers = false;
    int DataConsumption = 0;

    // Raised with the server record each time a snapshot of it is queued (received or taken).
    engine::Event<const std::vector<std::uint8_t>&> SnapshotQueued;

    // What the first frame made of the saved game.
    using SavedGame = OnlineTableSupport::SavedGame;
    SavedGame LastSavedGame = SavedGame::None;

    // ---- lifecycle ----
    void Awake() override;  // also registers the table's remote calls
    void Start() override;  // the start in the room
    void Update() override;
    void OnDestroy() override;

    // ---- overrides of the table ----
    void GameFlow() override;
    void ZoomCamera() override;
    void PlaySelectedCard(std::uint8_t card, bool resetTimeReduction) override;
    void LetTheGameBegin(std::vector<std::uint8_t> data) override;
    void UpdatePlayersNextRound() override;
    void UpdateTableLock(bool open) override;
    void OnGameStarted() override;
    void OnTurnSelectingCard() override;
    void OnConfirmedCard() override;
    void OnGameFinished() override;
    void OnPrematureFinish() override;
    void AllAnimationsFinished() override;

    // ---- sending and queueing ----
    void BroadCastModifiedData();
    void TakeSnapShot();
    void CancelAction();
    void OnStateChange() { GameFlow(); }

    // ---- receivers (after the sender check) ----
    void BroadCastGameData(const std::vector<std::uint8_t>& data);
    void OnCardReceived(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction);
    virtual void OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int seat) = 0;
    void UpdateGiveUpRPC(int playerId, bool status);
    void KickPlayerRPC(const std::string& id);

    // ---- surrender, game end, table lock and seats ----
    void IGiveUp();
    bool AnyTeamSurrendered() const;
    void CheckFinishPremature();
    void FinishGamePremature();
    void LockTheTable();
    void ClickOnPosition(int idx);
    void RequestPosition(int player_id);
    void SyncCards(bool server);
    void SyncLastTrick(bool server);

    // The sender may act for the seat: it sits there or it is the master.
    static bool SenderMayActFor(const net::RpcCall& call, int seat);
    // The master of the room (false outside a room).
    bool IsMaster() const;

protected:
    // ---- what each game adds ----
    // The game's name in log lines ("Shelem", "Hokm").
    virtual const char* TableName() const = 0;
    // Who chooses the mode and trump ("hakem", "contract holder"), for log lines.
    virtual const char* LeaderTitle() const = 0;
    // Registers the calls only this game has.
    virtual void RegisterGameCalls(net::Client& client) { (void)client; }
    // How many end scores the room may choose from.
    virtual std::size_t ScoreChoices() const = 0;
    // Reads the room's game type and sets the rule set, end score and records from it.
    virtual void ReadGameType(const net::Hashtable& props, int scoreIndex) = 0;
    // Reads the room options only this game has.
    virtual void ReadTableOptions(const net::Hashtable& props) { (void)props; }
    // Shows the table's end score and game type.
    virtual void ShowTableConfig() = 0;
    // The master finds its record idle.
    virtual void OnMasterIdle() = 0;
    // Whether the bytes are one whole record this table can reach (each card once, hand sizes,
    // the turn, scores and bids in range, nothing after it); why not, when not.
    virtual bool CheckRecord(const std::vector<std::uint8_t>& data, std::string& why) const = 0;
    // Replays the snapshot of the client record through the game's dispatcher.
    virtual void ReplaySnapshot() = 0;
    // The master's first change to the record of a new game.
    virtual void MasterStartsGame() = 0;
    // The state after a card play on the server record; the trick checks have run.
    virtual GameState StateAfterCard(bool trickDone) = 0;
    // The confirmed card closed a trick: its cards leave the table.
    virtual void CleanTrick() = 0;
    // Shows the game's own widgets for the restored server record.
    virtual void RestoreTable() = 0;
    // A restore broadcasts the record instead of queueing its snapshot.
    virtual bool BroadcastOnRestore() const { return false; }
    // Brings the game's own widgets in line with the last trick of the record.
    virtual void SyncWonTricks(bool server) { (void)server; }
    // The own screen's game end: the widgets before the outcome.
    virtual void BeforeGameEnd() {}

    // ---- shared steps for the games ----
    static void Refuse(const net::RpcCall& call, const std::string& why);
    // Initialises the records from the room's game type once; the first record may arrive
    // before the first frame.
    void EnsureRecords();
    void RegisterCalls();
    void ApplyCard(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction);
    engine::Routine CardWhenReady(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction);
    // Plays the card of the seat on turn on the server record and snapshots it.
    void PlayOnServer(std::uint8_t card);
    // The last trick plays itself.
    void PlayLastTrick();
    // The seat on turn holds only its last card.
    bool OneCardLeft() const;
    // Sends the mode and trump choice for the seat.
    void SendModeChoice(GameMode mode, Suits suit, int seat);
    // Starts the deal animation as the step that finishes the round-start snapshot.
    void StartDeal();
    engine::Routine FinishAfterDeal();
    // The seats changed since the last round: move them now.
    void UpdatePlayersIfAsked();
    // The own part of a round start: away until acting, the gateway's reset time.
    void StartRoundForPlayer();
    // The master's room properties after a hand.
    void PublishProgress(std::uint8_t progress);
    void TimeAllowance(int seat, bool reset_time_reduction);
    void StateFinished(GameState state, float delay);
    // Restores from the record; false (logged) when the bytes are not a record.
    bool Restore(const std::optional<std::vector<std::uint8_t>>& data);
    // The master's part of the first frame: the saved game or a new game.
    void StartOrResume(bool rejoin, const std::string& savedRoom);
    // The own screen's game end after the rewards of a finished game are earned.
    void FinishForPlayer();
    // Auto play: the local seat acts at once through the bots (headless runs).
    bool AutoActs() const { return this->AutoPlay && !AmISpectator && IsLocalPlayer(); }
    // When this table next needs a frame: a snapshot waiting to be replayed, or the turn timer's
    // next deadline. Lets a fast-forwarding run jump only as far as nothing is due.
    std::optional<double> NextWake() const;

    // A table that shows no new record for longer than a turn may last: logged, then the master
    // broadcasts its record again or a member asks the master for it; when that brings nothing
    // either, the table ends as on a lost master (back to the lobby).
    void WatchForStall();
    void RecoverFromStall();
    void EndAsLostMaster();

    bool recordsReady_ = false;
    StallWatch stall_;
    std::uint64_t stallGeneration_ = 0;
    std::uint64_t wakeId_ = 0;
    engine::RoutineHandle stepCO_;  // the running step that finishes the current snapshot
};
