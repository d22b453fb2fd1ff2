/*
 * Keeps an app's connection to a room service. Public calls check the state, encode an operation
 * and hand it to the transport; Pump, run before Update, decodes arriving frames and routes each
 * to an On overload, which changes the state and raises callbacks. state_ decides what fits: most
 * calls and answers that come at the wrong moment are refused or ignored. In a room the local
 * player is an entry of room_, outside it is local_, and properties are carried across on joining
 * and leaving.
 */
#include "platform/net/Client.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/net/ByteReader.h"

namespace net {

// Kept in the app's statics, which gives each app its own client.
struct Client::Slot {
    std::unique_ptr<Client> client;
};

Client& Client::For(engine::App& app) {
    auto& slot = app.Statics<Slot>();
    // Made on first request, so an app that never asks for the client gets neither its system nor
    // its wake source.
    if (!slot.client) slot.client.reset(new Client(app));
    return *slot.client;
}

Client& Client::Get() { return For(engine::App::Current()); }

Client::Client(engine::App& app) : app_(app) {
    systemId_ = app_.AddSystem(engine::App::Phase::BeforeUpdate, [this] { Pump(); });
    wakeId_ = app_.AddWakeSource([this] { return NextWake(); });
}

Client::~Client() {
    // Both registrations hold this, so they must go before the members they use.
    app_.RemoveSystem(systemId_);
    app_.RemoveWakeSource(wakeId_);
    transport_.reset();
}

void Client::SetTransport(std::unique_ptr<Transport> transport) {
    if (transport_ && transport_->IsOpen()) transport_->Close();
    transport_ = std::move(transport);
    // IsConnected is false while Disconnecting, so that state has to be named as well.
    if (IsConnected() || state_ == ClientState::Disconnecting) {
        room_.reset();
        state_ = ClientState::Disconnected;
    }
}

// Unscaled time, so slowing or stopping the game's time scale does not distort round trips and
// send times.
double Client::Now() const { return app_.time().unscaledTime; }

// ---- connection ----

void Client::SetNickName(const std::string& nick) {
    nick_ = nick;
    local_.NickName = nick;
    // Behind a connect on its way is fine: the link keeps the order.
    bool linked = state_ != ClientState::Created && state_ != ClientState::Disconnected && !disconnectPending_;
    if (linked) Send(wire::OpSetNick{nick});
}

bool Client::ConnectUsingSettings(const AppSettings& settings) {
    if (!transport_) {
        engine::Debug::LogError("Networking client has no service to connect to");
        return false;
    }
    if (state_ != ClientState::Created && state_ != ClientState::Disconnected) {
        engine::Debug::LogWarning(std::string("Connect ignored: the client is ") + ToString(state_));
        return false;
    }
    if (!transport_->Open(false)) return false;
    // Stored only once the transport is open; a failed attempt leaves the earlier settings for
    // Reconnect.
    settings_ = settings;
    haveSettings_ = true;
    // An empty id keeps the one the service assigned before, so the same user comes back.
    if (!settings.UserId.empty()) userId_ = settings.UserId;
    disconnectPending_ = false;
    rejoinAfterConnect_ = false;
    // Frames left from an earlier connection must not be dispatched into the new one.
    pending_.clear();
    state_ = ClientState::ConnectingToNameServer;
    requestSentAt_ = Now();
    Send(wire::OpConnect{settings_.AppVersion, settings_.FixedRegion, nick_, userId_});
    return true;
}

// Uses the settings of an earlier connect and starts at the master server state. Passing true to
// Open is what tells the transport this is a return and not a fresh connection.
bool Client::Reconnect() {
    if (!transport_ || !haveSettings_ || state_ != ClientState::Disconnected) return false;
    if (!transport_->Open(true)) return false;
    disconnectPending_ = false;
    rejoinAfterConnect_ = false;
    pending_.clear();
    state_ = ClientState::ConnectingToMasterServer;
    requestSentAt_ = Now();
    Send(wire::OpConnect{settings_.AppVersion, settings_.FixedRegion, nick_, userId_});
    return true;
}

bool Client::ReconnectAndRejoin() {
    if (lastRoomName_.empty()) return false;
    if (!Reconnect()) return false;
    // Set after Reconnect, which clears the flag. The join goes out right behind the connect
    // without waiting for its answer, and On(EvConnected) uses the flag to move straight to
    // Joining.
    rejoinAfterConnect_ = true;
    stateBeforeJoin_ = ClientState::ConnectedToMasterServer;
    Send(wire::OpJoinRoom{lastRoomName_, local_.CustomProperties, true});
    return true;
}

// Works in two steps: the transport closes at once, but the state is cleared and OnDisconnected
// raised by the next Pump, so the callback never runs inside the caller. A second call in between
// does nothing.
void Client::Disconnect() {
    if (state_ == ClientState::Created || state_ == ClientState::Disconnected || disconnectPending_) return;
    if (transport_) transport_->Close();
    state_ = ClientState::Disconnecting;
    disconnectPending_ = true;
    pending_.clear();
}

bool Client::IsConnected() const {
    switch (state_) {
        case ClientState::Created:
        case ClientState::ConnectingToNameServer:
        case ClientState::ConnectingToMasterServer:
        case ClientState::Disconnecting:
        case ClientState::Disconnected: return false;
        default: return true;
    }
}

// Narrower than IsConnected, which also holds during JoiningLobby, Joining and Leaving, when an
// answer is still awaited.
bool Client::IsConnectedAndReady() const {
    switch (state_) {
        case ClientState::ConnectedToMasterServer:
        case ClientState::JoinedLobby:
        case ClientState::Joined: return true;
        default: return false;
    }
}

// Reads 0 until the first answer has been measured.
int Client::GetPing() const { return rtt_ ? static_cast<int>(std::lround(*rtt_)) : 0; }
int Client::GetPingVariance() const { return static_cast<int>(std::lround(rttVariance_)); }

// Everything is reset before the callback is raised, so a handler may connect again from inside
// it. lastRoomName_ outlives the room for ReconnectAndRejoin.
void Client::EnterDisconnected(DisconnectCause cause) {
    if (room_) {
        lastRoomName_ = room_->Name;
        if (const Player* me = room_->GetPlayer(LocalPlayer().ActorNumber)) local_.CustomProperties = me->CustomProperties;
        // Merged last, so changes made during a join or leave win over the room's copy.
        local_.CustomProperties.Merge(changesWhileMoving_);
    }
    changesWhileMoving_.clear();
    room_.reset();
    local_.ActorNumber = 0;
    local_.IsMasterClient = false;
    pending_.clear();
    disconnectPending_ = false;
    rejoinAfterConnect_ = false;
    requestSentAt_.reset();
    state_ = ClientState::Disconnected;
    lastCause_ = cause;
    OnDisconnected.Raise(cause);
}

// ---- lobby ----

bool Client::JoinLobby() {
    if (state_ != ClientState::ConnectedToMasterServer) return false;
    state_ = ClientState::JoiningLobby;
    requestSentAt_ = Now();
    return Send(wire::OpJoinLobby{});
}

// The state stays JoinedLobby until the answer comes, and On(EvLobbyLeft) relies on that. Room
// lists that arrive meanwhile are still passed on.
bool Client::LeaveLobby() {
    if (state_ != ClientState::JoinedLobby) return false;
    requestSentAt_ = Now();
    return Send(wire::OpLeaveLobby{});
}

// ---- rooms ----

bool Client::CanEnterRoom(const char* what) const {
    if (state_ == ClientState::ConnectedToMasterServer || state_ == ClientState::JoinedLobby) return true;
    engine::Debug::LogWarning(std::string(what) + " refused: the client is " + ToString(state_));
    return false;
}

// Remembers where the join started, so a refusal can put the client back in the lobby or on the
// master server.
void Client::BeginJoin(const wire::Message& op) {
    stateBeforeJoin_ = state_;
    state_ = ClientState::Joining;
    requestSentAt_ = Now();
    Send(op);
}

bool Client::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!CanEnterRoom("CreateRoom")) return false;
    BeginJoin(wire::OpCreateRoom{name, options, local_.CustomProperties, false});
    return true;
}

bool Client::JoinRoom(const std::string& name) {
    if (!CanEnterRoom("JoinRoom")) return false;
    BeginJoin(wire::OpJoinRoom{name, local_.CustomProperties, false});
    return true;
}

bool Client::JoinOrCreateRoom(const std::string& name, const RoomOptions& options) {
    if (!CanEnterRoom("JoinOrCreateRoom")) return false;
    // The last field is all that sets this apart from CreateRoom: true accepts a room that already
    // exists.
    BeginJoin(wire::OpCreateRoom{name, options, local_.CustomProperties, true});
    return true;
}

bool Client::RejoinRoom(const std::string& name) {
    if (!CanEnterRoom("RejoinRoom")) return false;
    BeginJoin(wire::OpJoinRoom{name, local_.CustomProperties, true});
    return true;
}

bool Client::LeaveRoom(bool becomeInactive) {
    if (!InRoom()) return false;
    // room_ is kept while leaving, since LeftRoom still reads the player's properties from it.
    state_ = ClientState::Leaving;
    requestSentAt_ = Now();
    return Send(wire::OpLeaveRoom{becomeInactive});
}

// Returns a reference into room_ while there is a room, so it must not be held across a leave or
// disconnect.
const Player& Client::LocalPlayer() const {
    if (room_) {
        for (const auto& [actor, p] : room_->Players)
            if (p.IsLocal) return p;
    }
    return local_;
}

std::vector<Player> Client::PlayerList() const { return InRoom() ? room_->ActivePlayers() : std::vector<Player>{}; }

std::vector<Player> Client::PlayerListOthers() const {
    auto all = PlayerList();
    all.erase(std::remove_if(all.begin(), all.end(), [](const Player& p) { return p.IsLocal; }), all.end());
    return all;
}

const Player* Client::GetPlayer(int actorNumber) const { return InRoom() ? room_->GetPlayer(actorNumber) : nullptr; }

const Player* Client::MasterClient() const { return InRoom() ? room_->GetPlayer(room_->MasterClientId) : nullptr; }

bool Client::IsMasterClient() const { return InRoom() && room_->MasterClientId == LocalPlayer().ActorNumber; }

bool Client::SetMasterClient(int actorNumber) {
    if (!InRoom()) return false;
    return Send(wire::OpSetMaster{actorNumber});
}

bool Client::KickPlayer(int actorNumber) {
    if (!InRoom()) return false;
    return Send(wire::OpKickPlayer{actorNumber});
}

// ---- properties ----

bool Client::SetLocalPlayerProperties(const Hashtable& changes) {
    // In a room nothing changes locally yet; the player's entry is updated when EvPlayerProps
    // arrives.
    if (InRoom()) return Send(wire::OpSetPlayerProps{LocalPlayer().ActorNumber, changes});
    local_.CustomProperties.Merge(changes);
    // A join or leave on its way would overwrite the local copy with the server's: keep the
    // changes to apply after it.
    if (state_ == ClientState::Joining || state_ == ClientState::Leaving)
        for (const auto& kv : changes) changesWhileMoving_[kv.first] = kv.second;
    return true;
}

bool Client::SetPlayerProperties(int actorNumber, const Hashtable& changes) {
    if (!InRoom()) {
        engine::Debug::LogWarning("Player properties not set: not in a room");
        return false;
    }
    return Send(wire::OpSetPlayerProps{actorNumber, changes});
}

bool Client::SetRoomProperties(const Hashtable& changes) {
    if (!InRoom()) {
        engine::Debug::LogWarning("Room properties not set: not in a room");
        return false;
    }
    return Send(wire::OpSetRoomProps{changes});
}

bool Client::SetRoomIsOpen(bool open) {
    if (!InRoom()) return false;
    // Each of these three setters fills in just the field it changes and leaves the others at
    // their defaults.
    wire::OpSetRoomOptions op;
    op.isOpen = open;
    return Send(op);
}

bool Client::SetRoomIsVisible(bool visible) {
    if (!InRoom()) return false;
    wire::OpSetRoomOptions op;
    op.isVisible = visible;
    return Send(op);
}

bool Client::SetRoomMaxPlayers(int maxPlayers) {
    if (!InRoom()) return false;
    wire::OpSetRoomOptions op;
    op.maxPlayers = maxPlayers;
    return Send(op);
}

// ---- remote calls ----

std::uint64_t Client::RegisterRpc(const std::string& name, RpcHandler handler, const void* owner) {
    // An empty handler is not registered and yields 0. Otherwise the caller gets the folded key,
    // not the per-name id, and must pass that key to UnregisterRpc.
    if (!handler) return 0;
    auto id = rpcs_[name].Add(std::move(handler), owner);
    // Ids are per name; fold the name in so one id names one receiver.
    std::uint64_t key = (static_cast<std::uint64_t>(std::hash<std::string>{}(name)) << 20) ^ id;
    while (rpcNames_.count(key)) ++key;
    rpcNames_[key] = RpcKey{name, id, owner};
    return key;
}

void Client::UnregisterRpc(std::uint64_t key) {
    auto it = rpcNames_.find(key);
    if (it == rpcNames_.end()) return;
    // Taken out before the erase, which destroys the entry; name and id are still needed to find
    // the receiver.
    const RpcKey k = std::move(it->second);
    rpcNames_.erase(it);
    auto r = rpcs_.find(k.name);
    if (r != rpcs_.end()) r->second.Remove(k.id);
}

void Client::UnregisterRpcs(const void* owner) {
    // Receivers registered without an owner are stored with null, so a null here would sweep away
    // all of their keys.
    if (!owner) return;
    for (auto& [name, ev] : rpcs_) ev.RemoveOwner(owner);
    // Their keys go too: each scene registers anew, and the kept keys grew with every table.
    std::erase_if(rpcNames_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

bool Client::HasRpcReceiver(const std::string& name) const {
    auto it = rpcs_.find(name);
    return it != rpcs_.end() && !it->second.Empty();
}

bool Client::Rpc(const std::string& name, RpcTarget target, std::vector<Value> args) {
    if (!InRoom()) {
        engine::Debug::LogError("Remote call \"" + name + "\" not sent: not in a room");
        return false;
    }
    wire::Target t = wire::Target::All;
    switch (target) {
        case RpcTarget::All: t = wire::Target::All; break;
        case RpcTarget::Others: t = wire::Target::Others; break;
        case RpcTarget::MasterClient: t = wire::Target::MasterClient; break;
        case RpcTarget::AllViaServer: t = wire::Target::AllViaServer; break;
    }
    // args is copied into the operation because the local delivery below still needs it.
    Send(wire::OpRpc{name, t, 0, args});
    // All runs the local receivers at once, before this call returns. AllViaServer makes no local
    // call here, so its receivers run only when an EvRpc comes in, in the order the service sends.
    if (target == RpcTarget::All) DeliverRpc(name, args, LocalPlayer());
    return true;
}

bool Client::RpcTo(const std::string& name, int actorNumber, std::vector<Value> args) {
    if (!InRoom()) {
        engine::Debug::LogError("Remote call \"" + name + "\" not sent: not in a room");
        return false;
    }
    return Send(wire::OpRpc{name, wire::Target::Actor, actorNumber, std::move(args)});
}

// Local calls and those from the service meet here. A name without receivers is logged as an error
// and otherwise dropped.
void Client::DeliverRpc(const std::string& name, const std::vector<Value>& args, const Player& sender) {
    auto it = rpcs_.find(name);
    if (it == rpcs_.end() || it->second.Empty()) {
        engine::Debug::LogError("Remote call \"" + name + "\" from " + sender.NickName + " has no receiver");
        return;
    }
    RpcCall call{name, args, sender};
    it->second.Raise(call);
}

// ---- scenes ----

void Client::SetAutomaticallySyncScene(bool on) {
    syncScene_ = on;
    // Catches up with the scene the room is already in. The master is left out because its own
    // loads set the room's scene.
    if (on && InRoom() && !IsMasterClient()) FollowRoomScene();
}

void Client::FollowRoomScene() {
    if (!syncScene_ || !InRoom() || room_->Scene.empty()) return;
    // A scene that is already active is not loaded again, so repeated notices are harmless.
    if (room_->Scene == app_.activeScene()) return;
    app_.LoadScene(room_->Scene);
}

void Client::LoadLevel(const std::string& scene) {
    // Only a master with syncing on tells the room. For everyone else this is a plain local load.
    if (InRoom() && IsMasterClient() && syncScene_) {
        room_->Scene = scene;
        Send(wire::OpLoadScene{scene});
    }
    app_.LoadScene(scene);
}

// ---- statistics ----

void Client::SetTrafficStatsEnabled(bool on) {
    // Counters restart only on the change from off to on; enabling twice keeps what was gathered.
    if (on && !statsOn_) ResetTrafficStats();
    statsOn_ = on;
}

void Client::ResetTrafficStats() {
    traffic_ = TrafficStats{};
    traffic_.StartedAt = Now();
    // Forgotten so that the first send after a reset is not measured against one from before it.
    lastSendAt_.reset();
    lastDispatchAt_.reset();
}

std::int64_t Client::TrafficStatsElapsedMs() const {
    if (!statsOn_) return 0;
    return static_cast<std::int64_t>((Now() - traffic_.StartedAt) * 1000.0);
}

void Client::RemoveCallbacks(const void* owner) {
    OnConnected.RemoveOwner(owner);
    OnConnectedToMaster.RemoveOwner(owner);
    OnDisconnected.RemoveOwner(owner);
    OnJoinedLobby.RemoveOwner(owner);
    OnLeftLobby.RemoveOwner(owner);
    OnRoomListUpdate.RemoveOwner(owner);
    OnLobbyStatisticsUpdate.RemoveOwner(owner);
    OnCreatedRoom.RemoveOwner(owner);
    OnJoinedRoom.RemoveOwner(owner);
    OnCreateRoomFailed.RemoveOwner(owner);
    OnJoinRoomFailed.RemoveOwner(owner);
    OnLeftRoom.RemoveOwner(owner);
    OnPlayerEnteredRoom.RemoveOwner(owner);
    OnPlayerLeftRoom.RemoveOwner(owner);
    OnMasterClientSwitched.RemoveOwner(owner);
    OnRoomPropertiesUpdate.RemoveOwner(owner);
    OnPlayerPropertiesUpdate.RemoveOwner(owner);
    // Remote call receivers go as well, so one call detaches an owner completely from callbacks
    // and calls.
    UnregisterRpcs(owner);
}

// ---- sending and delivery ----

bool Client::Send(const wire::Message& m) {
    if (!transport_) return false;
    auto frame = wire::Encode(m);
    if (statsOn_) {
        double now = Now();
        traffic_.Outgoing.Count(wire::KindName(m.index()), frame.size());
        if (lastSendAt_)
            traffic_.LongestDeltaBetweenSending =
                std::max(traffic_.LongestDeltaBetweenSending, static_cast<int>((now - *lastSendAt_) * 1000.0));
        lastSendAt_ = now;
    }
    transport_->Send(std::move(frame), Now());
    return true;
}

// Finishes a pending disconnect first, then collects arrivals, then dispatches them. Callbacks for
// service messages therefore run here, on the app's own schedule.
void Client::Pump() {
    if (disconnectPending_) {
        EnterDisconnected(DisconnectCause::ClientInitiated);
        return;
    }
    if (!transport_) return;
    for (auto& a : transport_->Poll(Now())) {
        if (a.closed) {
            // The connection is gone: nothing behind the notice is delivered.
            pending_.clear();
            // A closing notice for a connection that has already ended raises no second
            // OnDisconnected.
            if (state_ != ClientState::Disconnected && state_ != ClientState::Created) EnterDisconnected(a.cause);
            return;
        }
        pending_.push_back(std::move(a.frame));
    }
    // Tested again for each frame because a callback may load a scene or disconnect. After a scene
    // request the remaining frames wait in pending_ for a later Pump, so they are handled once the
    // load is no longer pending.
    while (!pending_.empty() && !app_.sceneLoadPending() && !disconnectPending_) {
        // Moved out and popped before dispatch, since a callback may clear pending_ while this
        // frame is still in use.
        auto frame = std::move(pending_.front());
        pending_.pop_front();
        wire::Message m;
        try {
            m = wire::Decode(frame);
        } catch (const DecodeError& e) {
            engine::Debug::LogError(std::string("Networking client dropped a malformed message: ") + e.what());
            // A malformed frame costs only itself; those behind it are still handled.
            continue;
        }
        if (statsOn_) traffic_.Incoming.Count(wire::KindName(m.index()), frame.size());
        auto started = std::chrono::steady_clock::now();
        // An exception from a callback is logged here, so it neither stops the queue nor escapes
        // into the app's tick.
        try {
            Dispatch(m);
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        } catch (...) {
            engine::Debug::LogException("unknown exception in a networking callback");
        }
        if (statsOn_) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            // These five answer a request of the client; anything else is timed as an event.
            bool response = std::holds_alternative<wire::EvConnected>(m) || std::holds_alternative<wire::EvJoinResult>(m) ||
                            std::holds_alternative<wire::EvLobbyJoined>(m) || std::holds_alternative<wire::EvLobbyLeft>(m) ||
                            std::holds_alternative<wire::EvLeftRoom>(m);
            NoteDispatch(m.index(), ms, response);
        }
    }
}

void Client::NoteDispatch(std::size_t kind, double ms, bool response) {
    double now = Now();
    if (lastDispatchAt_)
        traffic_.LongestDeltaBetweenDispatching =
            std::max(traffic_.LongestDeltaBetweenDispatching, static_cast<int>((now - *lastDispatchAt_) * 1000.0));
    lastDispatchAt_ = now;
    int whole = static_cast<int>(ms);
    // Times are cut to whole milliseconds, 2.9 becoming 2. With >= the latest of equal times wins,
    // so a code is recorded even when the longest time is 0.
    if (response && whole >= traffic_.LongestOpResponseCallback) {
        traffic_.LongestOpResponseCallback = whole;
        traffic_.LongestOpResponseCallbackOpCode = static_cast<int>(kind);
    } else if (!response && whole >= traffic_.LongestEventCallback) {
        traffic_.LongestEventCallback = whole;
        traffic_.LongestEventCallbackCode = static_cast<int>(kind);
    }
}

std::optional<double> Client::NextWake() const {
    // Asks to wake at once while work is waiting, including frames held back by a scene load.
    // Without a transport there is nothing to wake for.
    if (disconnectPending_ || !pending_.empty()) return Now();
    return transport_ ? transport_->NextDue(Now()) : std::nullopt;
}

void Client::MeasureResponse() {
    // Each request is measured once: the reset below keeps a later message from counting as
    // another answer to it.
    if (!requestSentAt_) return;
    double sample = (Now() - *requestSentAt_) * 1000.0;
    requestSentAt_.reset();
    if (!rtt_) {
        rtt_ = sample;
        rttVariance_ = sample / 2;
        return;
    }
    // The variance comes first because it needs the old average. After a first sample of 80 ms the
    // pair is 80 and 40; a sample of 160 then makes the variance 40 + (80 - 40) / 4 = 50 and the
    // average 80 + 80 / 8 = 90.
    rttVariance_ += (std::abs(sample - *rtt_) - rttVariance_) / 4;
    *rtt_ += (sample - *rtt_) / 8;
}

void Client::Dispatch(const wire::Message& m) {
    std::visit([&](const auto& ev) { On(ev); }, m);
}

// A message can also hold a client operation. Overload resolution prefers the exact non-template
// versions, so only types without one end up here.
template <class Op>
void Client::On(const Op&) {
    engine::Debug::LogWarning("Networking client got a client operation from the service; ignored");
}

Player Client::ToPlayer(const wire::PlayerData& d, int you, int master) {
    Player p;
    p.ActorNumber = d.actor;
    p.NickName = d.nick;
    p.UserId = d.userId;
    p.IsLocal = d.actor == you;
    p.IsInactive = d.inactive;
    p.IsMasterClient = d.actor == master;
    p.CustomProperties = d.props;
    return p;
}

void Client::RefreshMasterFlags() {
    for (auto& [actor, p] : room_->Players) p.IsMasterClient = actor == room_->MasterClientId;
}

void Client::On(const wire::EvConnected& ev) {
    // An answer that arrives in any other state belongs to no connect in progress.
    if (state_ != ClientState::ConnectingToNameServer && state_ != ClientState::ConnectingToMasterServer) return;
    MeasureResponse();
    userId_ = ev.userId;
    local_.UserId = ev.userId;
    local_.NickName = nick_;
    stats_ = ev.stats;
    // The join is already on its way, so the client goes straight to Joining. OnConnectedToMaster
    // is held back, as its handlers could otherwise start a lobby or room request of their own in
    // the middle of the rejoin.
    if (rejoinAfterConnect_) {
        state_ = ClientState::Joining;
        requestSentAt_ = Now();
        OnConnected.Raise();
        return;
    }
    state_ = ClientState::ConnectedToMasterServer;
    OnConnected.Raise();
    OnConnectedToMaster.Raise();
    OnLobbyStatisticsUpdate.Raise(stats_);
}

void Client::On(const wire::EvLobbyJoined& ev) {
    if (state_ != ClientState::JoiningLobby) return;
    MeasureResponse();
    // Set before the callbacks, so a handler can create or join a room right away.
    state_ = ClientState::JoinedLobby;
    OnJoinedLobby.Raise();
    OnRoomListUpdate.Raise(ev.rooms);
}

void Client::On(const wire::EvLobbyLeft&) {
    if (state_ != ClientState::JoinedLobby) return;
    MeasureResponse();
    state_ = ClientState::ConnectedToMasterServer;
    OnLeftLobby.Raise();
}

void Client::On(const wire::EvRoomList& ev) {
    if (state_ == ClientState::JoinedLobby) OnRoomListUpdate.Raise(ev.rooms);
}

void Client::On(const wire::EvStats& ev) {
    stats_ = ev.stats;
    OnLobbyStatisticsUpdate.Raise(stats_);
}

void Client::On(const wire::EvJoinResult& ev) {
    if (state_ != ClientState::Joining) return;
    MeasureResponse();
    // Copied before the flag is cleared, as both outcomes below still depend on it.
    bool rejoin = rejoinAfterConnect_;
    rejoinAfterConnect_ = false;
    if (!ev.ok) {
        state_ = stateBeforeJoin_;
        // Nothing is lost: these changes were merged into local_ when they were made.
        changesWhileMoving_.clear();
        (ev.create ? OnCreateRoomFailed : OnJoinRoomFailed).Raise(ev.code, ev.message);
        // Makes up for the callback withheld on connecting, now that the client stays on the
        // master server.
        if (rejoin) OnConnectedToMaster.Raise();
        return;
    }
    Room room;
    const auto& d = ev.room;
    room.Name = d.name;
    room.IsOpen = d.isOpen;
    room.IsVisible = d.isVisible;
    room.MaxPlayers = d.maxPlayers;
    room.PlayerTtl = d.playerTtl;
    room.EmptyRoomTtl = d.emptyRoomTtl;
    room.PublishUserId = d.publishUserId;
    room.CustomProperties = d.props;
    room.PropertiesListedInLobby = d.listed;
    room.MasterClientId = d.master;
    room.Scene = d.scene;
    for (const auto& p : d.players) room.Players[p.actor] = ToPlayer(p, d.you, d.master);
    room_ = std::move(room);
    lastRoomName_ = d.name;
    // Joining a room from the lobby also ends the lobby stay, with no EvLobbyLeft needed, so
    // OnLeftLobby is raised here ahead of the room callbacks.
    bool fromLobby = stateBeforeJoin_ == ClientState::JoinedLobby && !rejoin;
    state_ = ClientState::Joined;
    if (!changesWhileMoving_.empty()) {
        // The room data just received may predate these changes, so they are sent now that the
        // player has a number in the room.
        Send(wire::OpSetPlayerProps{d.you, changesWhileMoving_});
        changesWhileMoving_.clear();
    }
    if (fromLobby) OnLeftLobby.Raise();
    if (ev.created) OnCreatedRoom.Raise();
    OnJoinedRoom.Raise();
    // Comes last, so OnJoinedRoom handlers have run before a scene load is requested.
    FollowRoomScene();
}

void Client::On(const wire::EvLeftRoom&) {
    if (state_ != ClientState::Leaving) return;
    MeasureResponse();
    LeftRoom();
}

void Client::On(const wire::EvKicked&) {
    // Also while a leave of its own is on its way: the service's answer to it finds the client
    // outside the room and is ignored.
    if (!room_ || (state_ != ClientState::Joined && state_ != ClientState::Leaving)) return;
    engine::Debug::LogWarning("Removed from room " + room_->Name + " by its master");
    LeftRoom();
}

// Shared by an answered leave and a kick. Properties are copied out before the reset destroys the
// player's entry, and the client ends on the master server even if it had joined from the lobby.
void Client::LeftRoom() {
    if (room_) {
        lastRoomName_ = room_->Name;
        if (const Player* me = room_->GetPlayer(LocalPlayer().ActorNumber)) local_.CustomProperties = me->CustomProperties;
    }
    local_.CustomProperties.Merge(changesWhileMoving_);
    changesWhileMoving_.clear();
    room_.reset();
    local_.ActorNumber = 0;
    local_.IsMasterClient = false;
    state_ = ClientState::ConnectedToMasterServer;
    OnLeftRoom.Raise();
    OnConnectedToMaster.Raise();
}

void Client::On(const wire::EvPlayerJoined& ev) {
    if (!InRoom()) return;
    Player p = ToPlayer(ev.player, LocalPlayer().ActorNumber, room_->MasterClientId);
    // A player coming back under the same number replaces the old entry, which may have been kept
    // as inactive.
    Player& slot = room_->Players[p.ActorNumber];
    slot = std::move(p);
    OnPlayerEnteredRoom.Raise(slot);
}

void Client::On(const wire::EvPlayerLeft& ev) {
    if (!InRoom()) return;
    Player* p = room_->GetPlayer(ev.actor);
    if (!p) return;
    // A copy, because the erase below destroys the entry while the callback still needs its data.
    // An inactive player stays in the list, so a later return finds its number known.
    Player gone = *p;
    if (ev.inactive) {
        p->IsInactive = true;
        gone.IsInactive = true;
    } else {
        room_->Players.erase(ev.actor);
    }
    OnPlayerLeftRoom.Raise(gone);
}

// Drops the entry silently; OnPlayerLeftRoom is not raised here.
void Client::On(const wire::EvPlayerRemoved& ev) {
    if (InRoom()) room_->Players.erase(ev.actor);
}

void Client::On(const wire::EvMasterSwitched& ev) {
    if (!InRoom()) return;
    room_->MasterClientId = ev.actor;
    RefreshMasterFlags();
    // Stands in when the new master is not in the player list, so handlers still get its number.
    Player stub;
    stub.ActorNumber = ev.actor;
    stub.IsMasterClient = true;
    const Player* p = room_->GetPlayer(ev.actor);
    OnMasterClientSwitched.Raise(p ? *p : stub);
}

void Client::On(const wire::EvRoomProps& ev) {
    if (!InRoom()) return;
    // Merged before the callback, so handlers find the new values in the room and receive just the
    // changes as argument.
    room_->CustomProperties.Merge(ev.changes);
    OnRoomPropertiesUpdate.Raise(ev.changes);
}

void Client::On(const wire::EvRoomOptions& ev) {
    if (!InRoom()) return;
    room_->IsOpen = ev.isOpen;
    room_->IsVisible = ev.isVisible;
    room_->MaxPlayers = ev.maxPlayers;
}

void Client::On(const wire::EvPlayerProps& ev) {
    if (!InRoom()) return;
    Player* p = room_->GetPlayer(ev.actor);
    if (!p) return;
    p->CustomProperties.Merge(ev.changes);
    OnPlayerPropertiesUpdate.Raise(*p, ev.changes);
}

void Client::On(const wire::EvPlayerNick& ev) {
    if (!InRoom()) return;
    if (Player* p = room_->GetPlayer(ev.actor)) p->NickName = ev.nick;
}

void Client::On(const wire::EvRpc& ev) {
    if (!InRoom()) return;
    // A sender no longer in the list is passed on with its number alone, so the call is still
    // delivered.
    Player sender;
    sender.ActorNumber = ev.sender;
    if (const Player* p = room_->GetPlayer(ev.sender)) sender = *p;
    DeliverRpc(ev.name, ev.args, sender);
}

void Client::On(const wire::EvLoadScene& ev) {
    if (!InRoom()) return;
    // Recorded even with syncing off, so that turning it on later can catch up.
    room_->Scene = ev.scene;
    FollowRoomScene();
}

}  // namespace net
