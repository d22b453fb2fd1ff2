#pragma once
// The Hokm table of an online room. The master client shuffles, deals, finds the hakem, applies
// the hakem's trump choice with the weighted deal, ends hands and the game and plays for bots and
// timed-out players, broadcasting its whole server record at each of these steps. Card plays
// travel as calls through the server that every member checks against its own server record,
// applies and snapshots. The snapshot queue replays each record into the client record and runs
// the dispatcher; each handler says when its snapshot is done.
//
// MultiplayerGame.cpp holds the calls and the hand flow; MultiplayerGameLifecycle.cpp the start in
// the room, the restore, surrender, the game end, the table lock and the seat requests.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/online/OnlineTableSupport.h"
#include "modes/hokm/Game.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class MessageManager;
class RoomSession;
class StateManager;
class TimeManager;
namespace net {
struct RpcCall;
}

namespace Hokm {

class MultiplayerGame : public Game {
public:
    // ---- scene references ----
    engine::Ref<StateManager> MyStateManager;
    engine::Ref<TimeManager> MyTimeManager;
    engine::Ref<RoomSession> NetworkManager;
    engine::Ref<MessageManager> MyMessageManager;
    engine::Ref<engine::GameObject> WaitingForTheHost;
    engine::Ref<engine::GameObject> MessageButton;
    engine::Ref<engine::GameObject> HostSign;
    engine::Ref<ui::Text> ConnectionStatusText;
    std::array<engine::Ref<engine::GameObject>, 4> GiveUpSign{};
    engine::Ref<engine::GameObject> LockButton, UnlockButton;

    // ---- state ----
    std::array<bool, 4> GiveUpStatus{};  // by screen index
    bool SimulateDisconnect = false;
    GameState SimulateDisconnectState = GameState::Idle;
    int DisconnectedPlayer = -1;
    bool ShouldUpdatePlayers = false;
    int DataConsumption = 0;

    // ---- lifecycle ----
    void Awake() override;  // also registers the table's remote calls
    void Start() override;  // the start in the room
    void Update() override;
    void OnDestroy() override;

    // ---- overrides ----
    void GameFlow() override;
    void ZoomCamera() override;
    void SetGameModeAndTrump(GameMode mode, Suits suit) override;
    void PlaySelectedCard(std::uint8_t card, bool resetTimeReduction) override;
    void LetTheGameBegin(std::vector<std::uint8_t> data) override;
    void UpdatePlayersNextRound() override;
    void UpdateTableLock(bool open) override;
    void OnGameStarted() override;
    void OnFirstRound() override;
    void OnRoundStarted() override;
    void OnSelectHokm() override;
    void OnDealCards() override;
    void OnTurnSelectingCard() override;
    void OnConfirmedCard() override;
    void OnSkipTheRest() override;
    void OnRoundFinished() override;
    void OnGameFinished() override;
    void OnPrematureFinish() override;
    void AllAnimationsFinished() override;

    // ---- sending and queueing ----
    void BroadCastModifiedData();
    void TakeSnapShot();
    void CancelAction();
    void OnStateChange() { GameFlow(); }
    engine::Routine ShowChatButton(float duration);
    void TestChat();

    // ---- receivers (after the sender check) ----
    void BroadCastGameData(const std::vector<std::uint8_t>& data);
    void OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int seat);
    void OnCardReceived(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction);
    void UpdateGiveUpRPC(int playerId, bool status);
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
    // A mode and trump every member accepts: a mode of the table, a suit for Normal that the
    // hakem holds. Logs why when it refuses.
    bool ValidModeChoice(std::uint8_t mode, std::uint8_t trump);
    bool IsMaster() const;
    // "Progress" of a Hokm game: min(100, 100 * the higher total / end score).
    static std::uint8_t Progress(int a, int b, int end_score);
    // The rewards of a hand won by the local team: the hand's points (1, 2 or 3), given the
    // tricks the losers took and whether the hakem sits among them.
    static int HandPoints(int loserTricks, bool hakemLost);

    // Raised with the server record each time a snapshot of it is queued (received or taken).
    engine::Event<const std::vector<std::uint8_t>&> SnapshotQueued;

    using SavedGame = OnlineTableSupport::SavedGame;
    SavedGame LastSavedGame = SavedGame::None;

protected:
    void RegisterCalls();
    void EnsureRecords();
    void ApplyCard(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction);
    engine::Routine CardWhenReady(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction);
    engine::Routine FinishAfterHakem(std::vector<std::uint8_t> pool);
    engine::Routine FinishAfterDeal();
    engine::Routine FinishAfterRest(std::vector<std::uint8_t> values);
    void TimeAllowance(int seat, bool reset_time_reduction);
    void StateFinished(GameState state, float delay);
    bool Restore(const std::optional<std::vector<std::uint8_t>>& data);
    void StartOrResume(bool rejoin, const std::string& savedRoom);
    void FinishForPlayer();
    std::optional<double> NextWake() const;
    bool AutoActs() const { return AutoPlay && !AmISpectator && IsLocalPlayer(); }

    bool recordsReady_ = false;
    std::uint64_t wakeId_ = 0;
    engine::RoutineHandle stepCO_;  // the running step that finishes the current snapshot
};

}  // namespace Hokm
