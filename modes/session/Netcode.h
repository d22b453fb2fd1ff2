#pragma once
// The room side of an online table: which seats are connected (the seat indicators, whose colour
// is the state), the watcher list, catching a late or returning client up with the master's
// record, players entering and leaving, the hand-over to a new master, and the drop of the own
// connection: the record is saved, the client reconnects, goes back into the room and asks the
// master for the record again.
//
// Scene builders create the object, set the references below, then let it run; it registers its
// remote calls and networking callbacks on creation and removes them when destroyed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/online/RoomSession.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/net/DisconnectCause.h"
#include "platform/net/Hashtable.h"
#include "platform/net/Player.h"
#include "platform/net/Value.h"

class AbstractDataManager;
class AbstractGame;
class TimeManager;
namespace engine {
class GameObject;
}
namespace net {
class Client;
struct RpcCall;
}  // namespace net
namespace ui {
class Image;
}

class Netcode : public engine::Cloneable<Netcode, RoomSession> {
public:
    static constexpr engine::Color Connected{0, 1, 0, 1};
    static constexpr engine::Color Disconnected{1, 0, 0, 1};
    static constexpr engine::Color BotSeat{1, 0, 0, 0};
    static constexpr int MaxReconnectAttempts = 3;
    static constexpr float ReconnectWait = 3;

    // ---- scene references ----
    engine::Ref<AbstractGame> MultiGame;
    engine::Ref<TimeManager> MyTimeManager;
    engine::Ref<AbstractDataManager> DataManager;
    std::array<engine::Ref<ui::Image>, 4> ConnectionStatus{};  // by screen index
    engine::Ref<engine::GameObject> DisconnectPanel;
    engine::Ref<engine::GameObject> WaitingForTheHost;
    engine::Ref<engine::GameObject> SpectatorPrefab;  // carries a SpectatorListEntry
    engine::Ref<engine::GameObject> SpectatorContent;
    std::array<engine::Ref<engine::GameObject>, 4> WaitingListPositions{};  // by screen index
    engine::Event<bool> ChatStatusFunction;  // the room's "CA" changed

    // ---- state ----
    std::string RoomName;
    int TotalNumberOfPlayers = 0;
    int NumberOfPlayers = 0;
    bool NeedDataSync = false;
    float RoomJoinDelay = 3;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focus) override;

    // ---- offered to the table and the timer ----
    bool IsPlayerConnected(int index) const override;
    bool IsPlayerDisconnected(int index) const override;
    void NeedFreshData() override;
    void CheckPlayersStatus() override;
    int SeatedMembers() const override { return NumberOfPlayers; }
    void UpdateSpectators();
    static bool IsSpyAccount(const std::string& name);
    void SimulateDisconnect();

    // ---- remote calls ----
    void RequestDataFromMaster(const std::string& name);
    void BroadCastGameDataOnDemand(const net::RpcCall& call, const std::vector<std::uint8_t>& data);

    // ---- networking callbacks ----
    void OnMasterClientSwitched(const net::Player& newMaster);
    void OnPlayerEnteredRoom(const net::Player& player);
    void OnPlayerLeftRoom(const net::Player& player);
    void OnPlayerPropertiesUpdate(const net::Player& target, const net::Hashtable& changes);
    void OnRoomPropertiesUpdate(const net::Hashtable& changes);
    void OnDisconnected(net::DisconnectCause cause);
    void OnConnectedToMaster();
    void OnJoinedLobby();
    void OnJoinedRoom();
    void OnJoinRoomFailed(int code, const std::string& message);
    void OnCreateRoomFailed(int code, const std::string& message);
    void OnLeftLobby();

    // A drop is being recovered from: the reconnect, lobby and join steps are under way.
    bool Reconnecting() const { return reconnecting_; }
    // Reconnect requests made since the last drop.
    int ReconnectAttempts() const { return reconnectAttempts_; }

private:
    static bool ColorIs(const ui::Image* image, engine::Color c);
    void SetIndicator(int index, engine::Color c);
    bool SendToAll(const std::string& name, std::vector<net::Value> args);
    bool SendToMaster(const std::string& name, std::vector<net::Value> args);
    int ScreenIndexOfSeat(int seat) const;
    void RequestRecord();
    void ShowDisconnectPanel();
    engine::Routine ReconnectRoutine();
    engine::Routine JoinAgainLater(float delay);

    bool reconnecting_ = false;
    int reconnectAttempts_ = 0;
    engine::RoutineHandle reconnectCO_, joinCO_;
};
