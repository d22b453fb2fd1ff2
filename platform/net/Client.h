#pragma once
// The networking client of one app: connection, lobby, rooms, custom properties, the master
// client, remote calls and scene following. One per app (`Client::For(app)`, `Client::Get()`);
// it talks to its service through a Transport (Service::Attach gives the in-process one).
//
// Everything the service says is queued and handed over during the app's own frame, before the
// components' updates, in the order the service said it. While a scene load is pending nothing is
// handed over, so the new scene's components (which register their receivers in Awake or
// OnEnable) hear what follows the load.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/net/AppSettings.h"
#include "platform/net/ClientState.h"
#include "platform/net/DisconnectCause.h"
#include "platform/net/Hashtable.h"
#include "platform/net/LobbyStatistics.h"
#include "platform/net/Player.h"
#include "platform/net/Protocol.h"
#include "platform/net/Room.h"
#include "platform/net/RoomInfo.h"
#include "platform/net/RoomOptions.h"
#include "platform/net/RpcCall.h"
#include "platform/net/RpcTarget.h"
#include "platform/net/TrafficStats.h"
#include "platform/net/Transport.h"
#include "platform/net/Value.h"

namespace engine {
class App;
}

namespace net {

// A receiver that reads its call's arguments as Ts before it runs; see Client::RegisterRpc.
template <class... Ts>
struct TypedReceiver {
    std::string name;
    std::function<void(const RpcCall&, Ts...)> handler;

    void operator()(const RpcCall& call) const {
        std::tuple<std::decay_t<Ts>...> values;
        if (!Read(call.Args, values, std::index_sequence_for<Ts...>{})) {
            std::string got;
            for (const auto& a : call.Args) got += std::string(got.empty() ? "" : ", ") + Value::TypeName(a.type());
            engine::Debug::LogError("Remote call \"" + name + "\" from " + call.Sender.NickName + " (actor " +
                                    std::to_string(call.Sender.ActorNumber) + ") refused: wrong arguments (" + got +
                                    ")");
            return;
        }
        std::apply([&](auto&... v) { handler(call, v...); }, values);
    }

    template <class Tuple, std::size_t... I>
    static bool Read(const std::vector<Value>& args, Tuple& out, std::index_sequence<I...>) {
        return args.size() == sizeof...(I) && (args[I].TryGet(std::get<I>(out)) && ...);
    }
};

class Client {
public:
    // The app's client, made on first use.
    static Client& For(engine::App& app);
    // The current app's client.
    static Client& Get();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    engine::App& app() const { return app_; }
    void SetTransport(std::unique_ptr<Transport> transport);
    bool HasTransport() const { return transport_ != nullptr; }

    // ---- connection ----
    const std::string& NickName() const { return nick_; }
    // Also renames the local member of the current room.
    void SetNickName(const std::string& nick);
    // Connects to the service; false when the request cannot be made (no service, already
    // connected). The outcome is OnConnectedToMaster or OnDisconnected(cause).
    bool ConnectUsingSettings(const AppSettings& settings);
    // Connects again with the last settings and user id; false when refused or not possible.
    bool Reconnect();
    // Reconnects and goes straight back into the last room's kept place (player time-to-live).
    bool ReconnectAndRejoin();
    // Leaves the service; OnDisconnected(ClientInitiated) follows at the next frame. A room member
    // leaves its room as if dropped.
    void Disconnect();
    ClientState State() const { return state_; }
    bool IsConnected() const;
    // Connected and not in the middle of an operation: a lobby, room or leave can be asked for.
    bool IsConnectedAndReady() const;
    DisconnectCause LastDisconnectCause() const { return lastCause_; }
    const AppSettings& Settings() const { return settings_; }
    const std::string& AppVersion() const { return settings_.AppVersion; }
    const std::string& CloudRegion() const { return settings_.FixedRegion; }
    const std::string& UserId() const { return userId_; }
    // Round-trip time in ms, from the service's answers to this client's requests.
    int GetPing() const;
    int GetPingVariance() const;

    // ---- lobby ----
    bool JoinLobby();
    bool LeaveLobby();
    bool InLobby() const { return state_ == ClientState::JoinedLobby; }
    const LobbyStatistics& Statistics() const { return stats_; }
    int CountOfPlayers() const { return stats_.CountOfPlayers; }
    int CountOfPlayersOnMaster() const { return stats_.CountOfPlayersOnMaster; }
    int CountOfPlayersInRooms() const { return stats_.CountOfPlayersInRooms; }
    int CountOfRooms() const { return stats_.CountOfRooms; }

    // ---- rooms ----
    // The local player's properties travel with the request. An empty name lets the service pick.
    bool CreateRoom(const std::string& name, const RoomOptions& options = {});
    bool JoinRoom(const std::string& name);
    bool JoinOrCreateRoom(const std::string& name, const RoomOptions& options = {});
    // Back into the place kept for this user (a member that dropped under a player time-to-live).
    // A plain JoinRoom also takes a kept place back when there is one.
    bool RejoinRoom(const std::string& name);
    // An explicit leave gives the place up unless becomeInactive (and the room keeps places).
    bool LeaveRoom(bool becomeInactive = false);
    bool InRoom() const { return state_ == ClientState::Joined && room_.has_value(); }
    // The room this client is in; null outside one. Valid until the next delivery.
    const Room* CurrentRoom() const { return InRoom() ? &*room_ : nullptr; }
    const Player& LocalPlayer() const;
    // Active members in actor-number order (the local player among them).
    std::vector<Player> PlayerList() const;
    std::vector<Player> PlayerListOthers() const;
    const Player* GetPlayer(int actorNumber) const;
    const Player* MasterClient() const;
    bool IsMasterClient() const;
    bool SetMasterClient(int actorNumber);
    // The master removes a member, which the room then refuses for good (by user id). The
    // removed member hears OnLeftRoom as after a leave of its own.
    bool KickPlayer(int actorNumber);

    // ---- properties: null values remove keys; in a room every member hears the change (the
    // setter too) in server order, and the views change only then ----
    bool SetLocalPlayerProperties(const Hashtable& changes);
    bool SetPlayerProperties(int actorNumber, const Hashtable& changes);
    bool SetRoomProperties(const Hashtable& changes);
    bool SetRoomIsOpen(bool open);
    bool SetRoomIsVisible(bool visible);
    bool SetRoomMaxPlayers(int maxPlayers);

    // ---- remote calls ----
    using RpcHandler = std::function<void(const RpcCall&)>;
    // Receivers by call name; several may share a name and all run. Register in Awake/OnEnable.
    std::uint64_t RegisterRpc(const std::string& name, RpcHandler handler, const void* owner = nullptr);
    // A receiver with typed arguments: a call whose arguments do not read as Ts (count, types,
    // integer range) is refused with a logged error.
    template <class... Ts>
    std::uint64_t RegisterRpc(const std::string& name,
                              std::type_identity_t<std::function<void(const RpcCall&, Ts...)>> handler,
                              const void* owner = nullptr);
    void UnregisterRpc(std::uint64_t id);
    void UnregisterRpcs(const void* owner);
    bool HasRpcReceiver(const std::string& name) const;
    // Receivers registered and not yet removed (a count that must not grow from scene to scene).
    std::size_t RpcReceiverCount() const { return rpcNames_.size(); }
    bool Rpc(const std::string& name, RpcTarget target, std::vector<Value> args = {});
    bool RpcTo(const std::string& name, int actorNumber, std::vector<Value> args = {});

    // ---- scenes ----
    bool AutomaticallySyncScene() const { return syncScene_; }
    // Switching it on inside a room loads the room's scene when it is not the active one.
    void SetAutomaticallySyncScene(bool on);
    // Loads the scene here; the master of a room (following on) takes the following members along.
    void LoadLevel(const std::string& scene);

    // ---- traffic statistics ----
    bool TrafficStatsEnabled() const { return statsOn_; }
    void SetTrafficStatsEnabled(bool on);
    void ResetTrafficStats();
    const TrafficStats& Traffic() const { return traffic_; }
    std::int64_t TrafficStatsElapsedMs() const;

    // Removes every callback and receiver added with this owner.
    void RemoveCallbacks(const void* owner);

    // ---- callbacks ----
    engine::Event<> OnConnected;
    engine::Event<> OnConnectedToMaster;  // also after leaving a room, back on the master server
    engine::Event<DisconnectCause> OnDisconnected;
    engine::Event<> OnJoinedLobby;
    engine::Event<> OnLeftLobby;  // also when a room is entered from the lobby
    engine::Event<const std::vector<RoomInfo>&> OnRoomListUpdate;
    engine::Event<const LobbyStatistics&> OnLobbyStatisticsUpdate;
    engine::Event<> OnCreatedRoom;
    engine::Event<> OnJoinedRoom;
    engine::Event<int, const std::string&> OnCreateRoomFailed;
    engine::Event<int, const std::string&> OnJoinRoomFailed;
    engine::Event<> OnLeftRoom;
    engine::Event<const Player&> OnPlayerEnteredRoom;
    engine::Event<const Player&> OnPlayerLeftRoom;  // already out of the list (or marked inactive)
    engine::Event<const Player&> OnMasterClientSwitched;
    engine::Event<const Hashtable&> OnRoomPropertiesUpdate;
    engine::Event<const Player&, const Hashtable&> OnPlayerPropertiesUpdate;

private:
    explicit Client(engine::App& app);
    struct Slot;

    void Pump();
    std::optional<double> NextWake() const;
    double Now() const;
    bool Send(const wire::Message& m);
    bool CanEnterRoom(const char* what) const;
    void BeginJoin(const wire::Message& op);
    void EnterDisconnected(DisconnectCause cause);
    void Dispatch(const wire::Message& m);
    void On(const wire::EvConnected& ev);
    void On(const wire::EvLobbyJoined& ev);
    void On(const wire::EvLobbyLeft& ev);
    void On(const wire::EvRoomList& ev);
    void On(const wire::EvStats& ev);
    void On(const wire::EvJoinResult& ev);
    void On(const wire::EvLeftRoom& ev);
    void On(const wire::EvPlayerJoined& ev);
    void On(const wire::EvPlayerLeft& ev);
    void On(const wire::EvPlayerRemoved& ev);
    void On(const wire::EvMasterSwitched& ev);
    void On(const wire::EvRoomProps& ev);
    void On(const wire::EvRoomOptions& ev);
    void On(const wire::EvPlayerProps& ev);
    void On(const wire::EvPlayerNick& ev);
    void On(const wire::EvRpc& ev);
    void On(const wire::EvLoadScene& ev);
    void On(const wire::EvKicked& ev);
    // Out of the room, back on the master server.
    void LeftRoom();
    template <class Op>
    void On(const Op&);
    void DeliverRpc(const std::string& name, const std::vector<Value>& args, const Player& sender);
    void FollowRoomScene();
    void RefreshMasterFlags();
    void MeasureResponse();
    void NoteDispatch(std::size_t kind, double ms, bool response);
    static Player ToPlayer(const wire::PlayerData& d, int you, int master);

    engine::App& app_;
    std::unique_ptr<Transport> transport_;
    std::uint64_t systemId_ = 0;
    std::uint64_t wakeId_ = 0;

    ClientState state_ = ClientState::Created;
    ClientState stateBeforeJoin_ = ClientState::ConnectedToMasterServer;
    AppSettings settings_;
    bool haveSettings_ = false;
    std::string nick_;
    std::string userId_;
    DisconnectCause lastCause_ = DisconnectCause::None;
    bool disconnectPending_ = false;
    bool rejoinAfterConnect_ = false;
    std::deque<std::vector<std::uint8_t>> pending_;  // arrived, waiting for dispatch

    std::optional<Room> room_;
    Player local_;                  // the local player outside rooms
    Hashtable changesWhileMoving_;  // local property changes made while joining or leaving
    std::string lastRoomName_;
    LobbyStatistics stats_;
    bool syncScene_ = false;

    std::map<std::string, engine::Event<const RpcCall&>> rpcs_;
    // What each key handed out by RegisterRpc names; removed with its receiver.
    struct RpcKey {
        std::string name;
        std::uint64_t id = 0;
        const void* owner = nullptr;
    };
    std::map<std::uint64_t, RpcKey> rpcNames_;

    std::optional<double> requestSentAt_;
    std::optional<double> rtt_;
    double rttVariance_ = 0;
    bool statsOn_ = false;
    TrafficStats traffic_;
    std::optional<double> lastSendAt_, lastDispatchAt_;
};

template <class... Ts>
std::uint64_t Client::RegisterRpc(const std::string& name,
                                  std::type_identity_t<std::function<void(const RpcCall&, Ts...)>> handler,
                                  const void* owner) {
    if (!handler) return 0;
    return RegisterRpc(name, RpcHandler(TypedReceiver<Ts...>{name, std::move(handler)}), owner);
}

}  // namespace net
