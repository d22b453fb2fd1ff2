#pragma once
// The turn timer of an online table. It times the seat on turn, draws that seat's time bar, and
// when the time is up acts in the player's place: the player's own client at the seat's limit,
// the master a little later for any seat. It also carries the table's pause, shared by every
// client through "RequestPauseRPC".
//
// Limits: the room's turn time ("TO"), four times that while the Shelem contract holder takes the
// widow, times the seat's own factor (x0.4 for each time-out while connected), never below 2 s; a
// disconnected player's turn lasts 2 s. The master waits 2 s more for a connected player, and the
// waiting-for-host panel shows 3 s after the master's deadline.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/net/RpcTarget.h"
#include "platform/net/Value.h"

class AbstractDataManager;
class AbstractGame;
class AbstractRuleBasedPlayer;
class AudioManger;
class CardPlayer;
class Localization;
class RoomSession;
namespace engine {
class GameObject;
}
namespace net {
struct RpcCall;
}
namespace ui {
class ProgressBar;
class Text;
}  // namespace ui

class TimeManager : public engine::Cloneable<TimeManager> {
public:
    // ---- scene references ----
    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<AbstractDataManager> DataManager;
    engine::Ref<AbstractRuleBasedPlayer> MyRuleBasedPlayer;  // the card-play bot
    // The Shelem discarding bot's proposal (RuleBasedReader::RequestDiscard), bound by the scene;
    // unbound at a Hokm table, which has no discards.
    std::function<std::vector<std::uint8_t>(GameMode)> MyRuleBasedReader;
    engine::Ref<engine::GameObject> WaitingForTheHost;
    engine::Ref<engine::GameObject> SettingCanvas, SettingContent;
    engine::Ref<ui::Text> PauseMessage;
    std::array<engine::Ref<ui::ProgressBar>, 4> TimeBar{};  // by screen index
    engine::Ref<AbstractGame> MultiGame;
    engine::Ref<RoomSession> NetworkManager;

    // ---- state ----
    float timer = 0;
    bool StartTiming = false;
    bool Pause = false, PauseForDisconnect = false;
    bool RPCSent = false;
    bool HasNotPlayedTickTock = true;
    float TIMEOUT = 30;
    float PlayerTimeout = 0;
    float DISCONNECTED_PLAYER_TIMEOUT = 2;
    std::array<float, 4> AfkReduction{1, 1, 1, 1};  // by seat number
    float ReductionCoef = 0.4f;
    CardPlayer* currentTurnPlayer = nullptr;
    engine::Ref<AudioManger> AudioPlayer;

    static constexpr float MinimumTimeout = 2;
    static constexpr float WaitingForHostDelay = 3;
    static constexpr float TickTockWarning = 4;

    // ---- lifecycle ----
    void Awake() override;     // registers the two remote calls
    void Start() override;     // the sound service and the room's turn time
    void Update() override;    // HandleTimeOut
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;

    // ---- operations ----
    void ResetTimer();
    void StartTheTiming();
    void CancelTiming();
    void ResetTimeBars();
    void ResetReductionCoef(int player_id);
    void ReduceTime(int player_id);
    void SetTimerBar();
    void PauseTheGame(bool disconnect);
    void ResumeTheGame();
    void ResendPauseStatus();
    void CheckPause(bool new_status, bool disconnect);
    void HandleTimeOut();

    // ---- remote calls ----
    void RequestPauseRPC(bool status, float ServerTimer, bool disconnect);
    void RequestTimeStatus();

    // The current turn's limit for that seat (steps of the limit chain), and the master's deadline.
    float TurnLimit(const CardPlayer* seat) const;
    float MasterDeadline(const CardPlayer* seat, float limit) const;
    // How long a table may show no new record before it counts as stalled: longer than the longest
    // turn (the widow's, four turn times) with the master's wait and the waiting-for-host delay.
    float StallLimit() const { return 5 * TIMEOUT + DISCONNECTED_PLAYER_TIMEOUT + WaitingForHostDelay; }
    // The bar colour at fraction f of the turn: green to yellow to red, blended on 8-bit channels.
    static engine::Color BarColor(float f);

private:
    void OnPauseCall(const net::RpcCall& call, bool status, float ServerTimer, bool disconnect);
    bool InRoom() const;
    bool IsMaster() const;
    bool Send(const std::string& name, net::RpcTarget target, std::vector<net::Value> args);
    bool IsModeState(GameState s) const { return s == GameState::SelectGameMode || s == GameState::SelectHokm; }
    void ActAsMaster(GameState state, CardPlayer* seat);
    void ActAsOwner(GameState state, CardPlayer* seat);
    std::vector<std::uint8_t> ProposedDiscards();
    void PlaySound(const std::string& name);
};
