/*
 * Runs the turn clock and the shared pause. HandleTimeOut advances the timer, gets the seat's
 * limit from TurnLimit and the later deadline from MasterDeadline, redraws the bar, and lets
 * ActAsOwner or ActAsMaster move when time is up. RPCSent keeps this client from acting twice in a
 * turn. A new turn needs both ResetTimer, which zeroes the clock, and StartTheTiming, which clears
 * RPCSent and starts the count. A remote pause passes through OnPauseCall, which checks the sender
 * and bounds the clock value, then RequestPauseRPC, which stores the state and has CheckPause
 * switch the panels.
 */
#include "core/online/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/RoomProperty.h"
#include "core/online/RoomSession.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/seats/CardPlayer.h"
#include "core/table/AbstractGame.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/Text.h"

namespace {

// Built one by one: GCC 12 at -O3 reports a false uninitialised read for three-value lists here.
std::vector<net::Value> NormalModeArgs(Suits trump, int leader) {
    std::vector<net::Value> args;
    args.reserve(3);
    args.emplace_back(static_cast<std::uint8_t>(GameMode::Normal));
    args.emplace_back(static_cast<std::uint8_t>(trump));
    args.emplace_back(static_cast<std::int32_t>(leader));
    return args;
}

// %g drops trailing zeros, so 30 prints as "30" and 4.8 as "4.8" in the log lines.
std::string Seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
    return buf;
}

void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void TimeManager::Awake() {
    net::Client& client = net::Client::Get();
    // Both handlers capture this and are registered with it as their owner, which lets OnDestroy
    // remove them together before the pointer goes stale.
    client.RegisterRpc<bool, float, bool>(
        "RequestPauseRPC",
        [this](const net::RpcCall& call, bool status, float t, bool disconnect) { OnPauseCall(call, status, t, disconnect); },
        this);
    client.RegisterRpc<>("RequestTimeStatus", [this](const net::RpcCall&) { RequestTimeStatus(); }, this);
}

void TimeManager::OnDestroy() { net::Client::Get().UnregisterRpcs(this); }

void TimeManager::Start() {
    AudioPlayer = AudioManger::instance();
    if (!InRoom()) return;
    const net::Room* room = net::Client::Get().CurrentRoom();
    if (!room) return;
    // The room stores a position in GameTimeout, not seconds. When it is absent or outside the
    // table, TIMEOUT keeps the value it already had.
    if (auto index = RoomProperty::ReadIndex(room->CustomProperties, LobbyVar::TimeOut, LobbyVar::GameTimeout.size()))
        TIMEOUT = LobbyVar::GameTimeout[*index];
    else
        engine::Debug::LogWarning("The room gives no turn time; each turn lasts " + Seconds(TIMEOUT) + " s");
}

void TimeManager::Update() { HandleTimeOut(); }

void TimeManager::OnApplicationFocus(bool focus) {
    // The local clock may have fallen behind while the app was in the background. The master
    // answers through RequestTimeStatus with its own timer and pause state.
    if (focus && InRoom()) Send("RequestTimeStatus", net::RpcTarget::MasterClient, {});
}

// ---------------------------------------------------------------- helpers

bool TimeManager::InRoom() const { return MultiGame ? MultiGame->InRoom() : net::Client::Get().InRoom(); }

bool TimeManager::IsMaster() const { return InRoom() && net::Client::Get().IsMasterClient(); }

// Goes through the table when there is one, otherwise straight to the network client; false means
// the call was not sent.
bool TimeManager::Send(const std::string& name, net::RpcTarget target, std::vector<net::Value> args) {
    if (MultiGame) return MultiGame->SendRpc(name, target, std::move(args));
    net::Client& client = net::Client::Get();
    if (!client.InRoom()) return false;
    return client.Rpc(name, target, std::move(args));
}

void TimeManager::PlaySound(const std::string& name) {
    AudioManger* audio = AudioPlayer ? AudioPlayer.get() : AudioManger::instance();
    if (audio) audio->PlaySound(name);
}

std::vector<std::uint8_t> TimeManager::ProposedDiscards() {
    if (!MyRuleBasedReader) {
        engine::Debug::LogError("No discarding bot to propose the discards");
        return {};
    }
    return MyRuleBasedReader(GameMode::Normal);
}

// ---------------------------------------------------------------- timing

void TimeManager::ResetTimer() {
    // Leaves StartTiming and RPCSent alone, so resetting the clock neither starts the count nor
    // permits a second automatic move.
    timer = 0;
    HasNotPlayedTickTock = true;
}

void TimeManager::StartTheTiming() {
    StartTiming = true;
    // Allows one automatic move for the new turn. The timer is not zeroed here; that is left to
    // ResetTimer.
    RPCSent = false;
    ResetTimeBars();
}

void TimeManager::CancelTiming() {
    StartTiming = false;
    ResetTimeBars();
}

void TimeManager::ResetTimeBars() {
    for (auto& bar : TimeBar)
        if (bar) bar->SetValue(0);
}

void TimeManager::ResetReductionCoef(int player_id) {
    // Seat ids index AfkReduction directly, so anything outside 0..3 is ignored.
    if (player_id < 0 || player_id > 3) return;
    AfkReduction[player_id] = 1;
}

void TimeManager::ReduceTime(int player_id) {
    if (player_id < 0 || player_id > 3) return;
    // AfkReduction is kept by seat number, but the connection check wants the screen index, so the
    // id is translated first.
    const int index = MultiGame ? MultiGame->GetPlayerIndexFromID(player_id) : player_id;
    // Only a connected player's turns shrink; a dropped one already has the short turn.
    if (NetworkManager && NetworkManager->IsPlayerConnected(index)) AfkReduction[player_id] *= ReductionCoef;
}

// Builds the limit in a fixed order: the room's time, the widow's factor of 4, the seat's factor,
// the floor, then the disconnected override. With a 30 s turn and two time-outs it is 30 * 0.16 =
// 4.8 s; a third gives 1.92 s, which the floor raises to 2 s. The same two time-outs leave 19.2 s
// for the widow.
float TimeManager::TurnLimit(const CardPlayer* seat) const {
    float limit = TIMEOUT;
    if (!seat) return limit;
    if (MultiGame && MultiGame->gameState == GameState::WaitForLeader) limit *= 4;
    const float factor = seat->PlayerId >= 0 && seat->PlayerId < 4 ? AfkReduction[seat->PlayerId] : 1.0f;
    limit = std::max(limit * factor, MinimumTimeout);
    // Replaces the limit instead of scaling it, so it comes last and also cuts a widow turn of 120
    // s down to 2 s.
    if (NetworkManager && NetworkManager->IsPlayerDisconnected(seat->index)) limit = DISCONNECTED_PLAYER_TIMEOUT;
    return limit;
}

// A connected player's own client gets the first chance to act, and the extra wait leaves time for
// its call to arrive. A seat that is not connected gets no such grace.
float TimeManager::MasterDeadline(const CardPlayer* seat, float limit) const {
    if (seat && NetworkManager && NetworkManager->IsPlayerConnected(seat->index))
        return limit + DISCONNECTED_PLAYER_TIMEOUT;
    return limit;
}

void TimeManager::HandleTimeOut() {
    // A pause freezes the timer without clearing it, so the turn resumes with the time it had
    // left.
    if (!StartTiming || Pause) return;
    timer += engine::App::Current().time().deltaTime;
    PlayerTimeout = TIMEOUT;
    if (!MultiGame) return;
    currentTurnPlayer = MultiGame->GetCurrentTurnPlayer();
    if (!currentTurnPlayer) return;
    PlayerTimeout = TurnLimit(currentTurnPlayer);
    const float deadline = MasterDeadline(currentTurnPlayer, PlayerTimeout);
    SetTimerBar();

    // For a connected player with a 30 s limit the deadline is 32 s and the panel appears after 35
    // s; for a disconnected one these are 2 s and 5 s.
    if (timer > deadline + WaitingForHostDelay) SetShown(WaitingForTheHost, true);

    const GameState state = MultiGame->gameState;
    if (timer > deadline && !RPCSent && IsMaster()) {
        // Set before acting, since the timer stays past the deadline and the next frame would
        // otherwise send the move again. It also keeps the owner branch below from acting in the
        // same frame.
        RPCSent = true;
        engine::Debug::Log("Sending RPC host " + Seconds(timer) + " > " + Seconds(deadline));
        if (IsModeState(state)) engine::Debug::Log("Host deciding game mode");
        ActAsMaster(state, currentTurnPlayer);
    }

    // Only turns longer than the table's third entry get the warning, so one cut short by
    // time-outs or a disconnection stays silent. A 30 s turn sounds it once, after 26 s.
    if (PlayerTimeout > LobbyVar::GameTimeout[2] && PlayerTimeout - timer < TickTockWarning && HasNotPlayedTickTock) {
        HasNotPlayedTickTock = false;
        PlaySound("TickTock");
    }

    // CanDoAction limits this branch to a client that may still move. The master's own seat
    // normally ends here too, because its limit comes before the master's deadline.
    if (timer > PlayerTimeout && MultiGame->CanDoAction && !RPCSent && InRoom()) {
        RPCSent = true;
        engine::Debug::Log("Sending RPC client " + Seconds(timer) + " > " + Seconds(PlayerTimeout));
        // Input and clock are closed before the move is sent, so the player cannot add a second
        // move by hand.
        MultiGame->CanDoAction = false;
        StartTiming = false;
        ResetTimeBars();
        if (IsModeState(state)) engine::Debug::Log("I'm deciding game mode");
        ActAsOwner(state, currentTurnPlayer);
    }
}

// Moves for the seat on turn, whoever owns it. Bids carry that seat's number and a final true,
// where ActAsOwner sends false.
void TimeManager::ActAsMaster(GameState state, CardPlayer* seat) {
    switch (state) {
        case GameState::TurnSelectingBid:
            Send("OnBidReceived", net::RpcTarget::AllViaServer,
                 {net::Value(BidValues::Pass), net::Value(static_cast<std::uint8_t>(seat->PlayerId)), net::Value(true)});
            break;
        case GameState::WaitForLeader:
            Send("OnCardsDiscarded", net::RpcTarget::AllViaServer, {net::Value(ProposedDiscards())});
            break;
        case GameState::SelectGameMode:
        case GameState::SelectHokm: {
            // The best suit and the announced number both come from the table's leader, not from
            // the seat passed in.
            CardPlayer* leader = MultiGame->GetLeader(true);
            if (!leader || !DataManager) {
                engine::Debug::LogError("No leader to choose the mode for");
                break;
            }
            Send("OnGameModeReceived", net::RpcTarget::AllViaServer,
                 NormalModeArgs(DataManager->BestSuit(leader->PlayerId), leader->PlayerId));
            break;
        }
        case GameState::TurnSelectingCard:
            // Nothing is sent from here for a card; the choice is handed to the bot.
            if (MyRuleBasedPlayer) MyRuleBasedPlayer->RequestDecision();
            else engine::Debug::LogError("No card-play bot to play for the seat on turn");
            break;
        default: break;
    }
}

// Moves for the local player when the seat's limit has passed, sending the local seat number in
// each direct call.
void TimeManager::ActAsOwner(GameState state, CardPlayer* seat) {
    const auto own = static_cast<std::uint8_t>(MultiGame->LocalPlayer()->PlayerId);
    switch (state) {
        case GameState::TurnSelectingBid:
            Send("OnBidReceived", net::RpcTarget::AllViaServer,
                 {net::Value(BidValues::Pass), net::Value(own), net::Value(false)});
            break;
        // Uses the table's own discard path, while the master sends OnCardsDiscarded itself.
        case GameState::WaitForLeader: MultiGame->SendDiscardValues(ProposedDiscards()); break;
        case GameState::SelectGameMode:
        case GameState::SelectHokm:
            if (!DataManager) break;
            Send("OnGameModeReceived", net::RpcTarget::AllViaServer,
                 NormalModeArgs(DataManager->BestSuit(seat->PlayerId), own));
            break;
        case GameState::TurnSelectingCard:
            // A card the player had already selected is preferred to the bot's choice.
            if (Card* card = MultiGame->GetSelectedCard()) {
                Send("OnCardReceived", net::RpcTarget::AllViaServer,
                     {net::Value(card->card_value), net::Value(own), net::Value(false)});
            } else if (MyRuleBasedPlayer) {
                MyRuleBasedPlayer->RequestDecision();
            } else {
                engine::Debug::LogError("No card-play bot to play for the local player");
            }
            break;
        default: break;
    }
}

// ---------------------------------------------------------------- the bar

engine::Color TimeManager::BarColor(float f) {
    struct Rgba {
        int r, g, b, a;
    };
    static constexpr Rgba green{0, 255, 0, 255}, yellow{255, 235, 4, 255}, red{255, 0, 0, 255};
    const bool first = f < 0.5f;
    // The bar is blended in two halves that meet at yellow: f = 0.5 falls in the second half with
    // t = 0.
    const Rgba from = first ? green : yellow;
    const Rgba to = first ? yellow : red;
    const float t = std::clamp(first ? 2 * f : 2 * (f - 0.5f), 0.0f, 1.0f);
    // The cast cuts off the fraction before scaling to 0..1. At f = 0.25, t is 0.5 and green to
    // yellow gives 127, 245, 2; at f = 0.75, yellow to red gives 255, 117, 2.
    auto mix = [t](int a, int b) { return static_cast<float>(static_cast<int>(a + t * (b - a))) / 255.0f; };
    return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

void TimeManager::SetTimerBar() {
    if (!MultiGame) return;
    currentTurnPlayer = MultiGame->GetCurrentTurnPlayer();
    if (!currentTurnPlayer) return;
    // Guards the division while no limit has been worked out yet. The fraction may pass 1 during
    // the master's grace time, so the percentage is clamped here and the blend in BarColor.
    const float f = PlayerTimeout == 0 ? 0.0f : timer / PlayerTimeout;
    const float percentage = std::clamp(100 * f, 0.0f, 100.0f);
    const int index = currentTurnPlayer->index;
    if (index < 0 || index > 3 || !TimeBar[index]) return;
    ui::ProgressBar* bar = TimeBar[index].get();
    if (bar->loadingBar) bar->loadingBar->color = BarColor(f);
    bar->SetValue(percentage);
}

// ---------------------------------------------------------------- pause

void TimeManager::PauseTheGame(bool disconnect) {
    Send("RequestPauseRPC", net::RpcTarget::All, {net::Value(true), net::Value(timer), net::Value(disconnect)});
}

void TimeManager::ResumeTheGame() {
    Send("RequestPauseRPC", net::RpcTarget::All, {net::Value(false), net::Value(timer), net::Value(false)});
}

void TimeManager::ResendPauseStatus() {
    // Sending false for disconnect does not clear the reason on the receivers: while Pause is
    // true, RequestPauseRPC leaves their PauseForDisconnect unchanged.
    Send("RequestPauseRPC", net::RpcTarget::All, {net::Value(Pause), net::Value(timer), net::Value(false)});
}

void TimeManager::OnPauseCall(const net::RpcCall& call, bool status, float ServerTimer, bool disconnect) {
    // Only the master or a seated player may stop everybody's clock.
    const bool seated = RoomProperty::ReadSeat(call.Sender.CustomProperties, PhotonVar::POSITION).has_value();
    if (!call.Sender.IsMasterClient && !seated) {
        engine::Debug::LogWarning("Pause from " + call.Sender.NickName + " ignored: neither master nor seated");
        return;
    }
    // Another client's clock may not push this turn past its limit or before its start.
    const float limit = TurnLimit(MultiGame ? MultiGame->GetCurrentTurnPlayer() : nullptr);
    // NaN would pass both comparisons below, since each is false for it, so non-finite values
    // become 0 first.
    float t = std::isfinite(ServerTimer) ? ServerTimer : 0.0f;
    if (t < 0 || t > limit) {
        engine::Debug::LogWarning("Pause timer " + Seconds(ServerTimer) + " from " + call.Sender.NickName +
                                  " clamped to 0.." + Seconds(limit));
        t = std::clamp(t, 0.0f, limit);
    }
    RequestPauseRPC(status, t, disconnect);
}

// Applies a pause or resume whose timer value OnPauseCall has already bounded. The reason is
// settled first because CheckPause picks its message from it.
void TimeManager::RequestPauseRPC(bool status, float ServerTimer, bool disconnect) {
    if (disconnect) PauseForDisconnect = true;
    if (!status) PauseForDisconnect = false;
    timer = ServerTimer;
    // Must run before Pause is overwritten, because CheckPause compares the new status with the
    // old one.
    CheckPause(status, disconnect);
    Pause = status;
}

void TimeManager::RequestTimeStatus() {
    // Every client in the room may receive the answer, but only the master gives it, so one clock
    // is taken as the reference.
    if (IsMaster()) ResendPauseStatus();
}

void TimeManager::CheckPause(bool new_status, bool /*disconnect*/) {
    const Localization& texts = Translator ? *Translator : Localization::Default();
    if (new_status) {
        if (PauseMessage)
            PauseMessage->text =
                texts.Translate(PauseForDisconnect ? TranslateKey::PlayerIsDisconnected : TranslateKey::GameIsPaused);
        SetShown(SettingContent, false);
        SetShown(SettingCanvas, true);
    } else {
        // Closes the canvas only when a pause really ends. A status reply for a running game also
        // arrives as a resume, and must not shut settings the player has opened.
        if (Pause) SetShown(SettingCanvas, false);
        SetShown(SettingContent, true);
    }
}
