#pragma once
// The Shelem table of an online room. The room's master client alone shuffles, deals, hands over
// the widow, applies the discards, ends rounds and the game and acts for bots and timed-out
// players, broadcasting its whole server record after each of these steps. Bids, cards and the
// mode choice travel as calls through the server: every member checks them against its own server
// record, applies them and queues snapshots of the result. The snapshot queue replays each record
// into the client record and runs the dispatcher; each handler says when its snapshot is done.
//
// MultiplayerGame.cpp holds the table protocol (calls, handlers, round flow);
// MultiplayerGameLifecycle.cpp the start in the room, the restore from a record, surrender, the
// game end, the table lock and the seat requests.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/online/OnlineTableSupport.h"
#include "modes/shelem/ShelemGame.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class RoomSession;
class NetworkStats;
class StateManager;
class TimeManager;
namespace net {
struct RpcCall;
}

namespace Shelem {

class MultiplayerGame : public Game {
public:
    // ---- scene references ----
    engine::Ref<StateManager> MyStateManager;
    engine::Ref<TimeManager> MyTimeManager;
    engine::Ref<RoomSession> NetworkManager;
    engine::Ref<NetworkStats> ShelemStat;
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
    engine::RoutineHandle RoundStartAnimationCo;

    // ---- lifecycle ----
    void Awake() override;  // also registers the table's remote calls
    void Start() override;  // the start in the room
    void Update() override;
    void OnDestroy() override;

    // ---- overrides of the table controller ----
    void GameFlow() override;
    void ZoomCamera() override;
    void SetGameModeAndTrump(GameMode SelectedMode, Suits SelectedSuit) override;
    void PlaySelectedCard(std::uint8_t ChosenCard, bool ResetTimeReduction) override;
    void LetTheGameBegin(std::vector<std::uint8_t> data) override;
    void UpdatePlayersNextRound() override;
    void UpdateTableLock(bool open) override;
    void OnBidReceived(std::uint8_t bid, std::uint8_t player_id, bool reset_time_reduction) override;
    void OnCardsDiscarded(std::vector<std::uint8_t> discards) override;
    void SendDiscardValues(std::vector<std::uint8_t> discard_values) override;

    // ---- overrides of the single-player table ----
    void OnGameStarted() override;
    void OnRoundStarted() override;
    void OnBidSelectingNumber() override;
    void OnPlacingValidBid() override;
    void OnAddWidowCards() override;
    void OnWaitForLeader() override;
    void OnSelectGameMode() override;
    void OnSelectHokm() override;
    void OnTurnSelectingCard() override;
    void OnConfirmedCard() override;
    void OnSkipTheRest() override;
    void OnRoundFinished() override;
    void OnGameFinished() override;
    void OnPrematureFinish() override;
    void PlaceBid(int value) override;
    void OnDiscardClicked() override;
    void AllAnimationsFinished() override;

    // ---- sending and queueing ----
    void BroadCastModifiedData();
    void TakeSnapShot();
    void CancelAction();
    void OnStateChange() { GameFlow(); }

    // ---- receivers (after the sender check) ----
    void BroadCastGameData(const std::vector<std::uint8_t>& data);
    void OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int playerId);
    void OnCardReceived(std::uint8_t card, std::uint8_t player_id, bool reset_time_reduction);
    void UpdateGiveUpRPC(int playerId, bool status);
    void CreateSummeryRPC(std::uint8_t leader_id, std::uint8_t bid, std::int16_t earned, std::int16_t lost,
                          std::int16_t total_02, std::int16_t total_13);
    void KickPlayerRPC(const std::string& id);

    // ---- lifecycle operations (MultiplayerGameLifecycle.cpp) ----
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
    // The discards the master accepts: the rule set's count, all held by the contract holder, no
    // card twice. Logs why when it refuses.
    bool ValidDiscards(const std::vector<std::uint8_t>& discards);
    // A mode and trump the members accept: a mode of the game, a suit for Normal that the contract
    // holder holds. Logs why when it refuses.
    bool ValidModeChoice(std::uint8_t mode, std::uint8_t trump);
    // The master of the room (false outside a room).
    bool IsMaster() const;
    // "Progress" for the totals a and b: min(100, 100 * max(max(a, b), |a - b|) / end score).
    static std::uint8_t Progress(int a, int b, int end_score);

    // Raised with the server record each time a snapshot of it is queued (received or taken).
    engine::Event<const std::vector<std::uint8_t>&> SnapshotQueued;

    // What the first frame made of the saved game.
    using SavedGame = OnlineTableSupport::SavedGame;
    SavedGame LastSavedGame = SavedGame::None;

protected:
    void RegisterCalls();
    // Initialises the records from the room's game type once; the first record may arrive
    // before the first frame.
    void EnsureRecords();
    void ApplyCard(std::uint8_t card, std::uint8_t player_id, bool reset_time_reduction);
    void ApplyGameMode(std::uint8_t mode, std::uint8_t trump);
    engine::Routine CardWhenReady(std::uint8_t card, std::uint8_t player_id, bool reset_time_reduction);
    engine::Routine GameModeWhenReady(std::uint8_t mode, std::uint8_t trump);
    engine::Routine SendBidLater(int value, int seat);
    engine::Routine RoundStart();
    void TimeAllowance(int seat, bool reset_time_reduction);
    void StateFinished(GameState state, float delay);
    // Restores from the record; false (logged) when the bytes are not a record.
    bool Restore(const std::optional<std::vector<std::uint8_t>>& data);
    // The master's part of the first frame: the saved game or a new game.
    void StartOrResume(bool rejoin, const std::string& savedRoom);
    // The own screen's game end after the rewards of a finished game are earned.
    void FinishForPlayer();
    // Auto play: the local seat acts at once through the bots (headless runs).
    bool AutoActs() const { return AutoPlay && !AmISpectator && IsLocalPlayer(); }

    // When this table next needs a frame: a snapshot waiting to be replayed, or the turn timer's
    // next deadline. Lets a fast-forwarding run jump only as far as nothing is due.
    std::optional<double> NextWake() const;

    bool recordsReady_ = false;
    std::uint64_t wakeId_ = 0;
    std::string gameTypeText_;
};

}  // namespace Shelem
