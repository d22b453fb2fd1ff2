/*
 * Ties a card table to its network room: client callbacks become seat indicators, spectator rows
 * and seat takeovers, and the game record travels from the master to whoever lacks it. A client in
 * need sets NeedDataSync and asks the master; the answer goes to the whole room, and only clients
 * with that flag set load it. After a lost connection, OnDisconnected sets reconnecting_ and the
 * work passes through ReconnectRoutine, OnConnectedToMaster, OnJoinedLobby and OnJoinedRoom, which
 * asks for the record again. Those callbacks do nothing while reconnecting_ is false.
 */
#include "modes/session/Netcode.h"

#include <set>

#include "core/cards/CardEnums.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/RoomProperty.h"
#include "core/online/TimeManager.h"
#include "core/seats/CardPlayer.h"
#include "core/services/RizaDuzi.h"
#include "core/table/AbstractGame.h"
#include "core/util/Utils.h"
#include "core/widgets/SpectatorListEntry.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/ErrorCode.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// Counts UTF-8 characters rather than bytes: continuation bytes have the form 10xxxxxx and are
// skipped, so a two-byte letter such as C3 A9 counts once.
std::size_t CharacterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void Netcode::Awake() {
    net::Client& client = net::Client::Get();
    // Kept for later, because the rejoin after a lost connection needs the name at a time when
    // there may be no current room to read it from.
    if (const net::Room* room = client.CurrentRoom()) RoomName = room->Name;
    // The presence of the key decides, not its value: a stored "false" would ask for a sync as
    // well.
    NeedDataSync = engine::App::Current().prefs().HasKey(Keys::IsItReJoin);
    engine::Debug::Log(std::string("NetCode Awake IsItReJoin: ") + (NeedDataSync ? "True" : "False"));

    // The lambdas hold a raw this, so every registration also passes this as its owner, the same
    // key OnDestroy hands to RemoveCallbacks. A new callback without it would outlive the object.
    client.RegisterRpc<std::string>(
        "RequestDataFromMaster", [this](const net::RpcCall&, std::string name) { RequestDataFromMaster(name); }, this);
    client.RegisterRpc<std::vector<std::uint8_t>>(
        "BroadCastGameDataOnDemand",
        [this](const net::RpcCall& call, std::vector<std::uint8_t> data) { BroadCastGameDataOnDemand(call, data); },
        this);

    client.OnMasterClientSwitched.Add([this](const net::Player& p) { OnMasterClientSwitched(p); }, this);
    client.OnPlayerEnteredRoom.Add([this](const net::Player& p) { OnPlayerEnteredRoom(p); }, this);
    client.OnPlayerLeftRoom.Add([this](const net::Player& p) { OnPlayerLeftRoom(p); }, this);
    client.OnPlayerPropertiesUpdate.Add(
        [this](const net::Player& p, const net::Hashtable& h) { OnPlayerPropertiesUpdate(p, h); }, this);
    client.OnRoomPropertiesUpdate.Add([this](const net::Hashtable& h) { OnRoomPropertiesUpdate(h); }, this);
    client.OnDisconnected.Add([this](net::DisconnectCause c) { OnDisconnected(c); }, this);
    client.OnConnectedToMaster.Add([this] { OnConnectedToMaster(); }, this);
    client.OnJoinedLobby.Add([this] { OnJoinedLobby(); }, this);
    client.OnJoinedRoom.Add([this] { OnJoinedRoom(); }, this);
    client.OnJoinRoomFailed.Add([this](int code, const std::string& m) { OnJoinRoomFailed(code, m); }, this);
    client.OnCreateRoomFailed.Add([this](int code, const std::string& m) { OnCreateRoomFailed(code, m); }, this);
    client.OnLeftLobby.Add([this] { OnLeftLobby(); }, this);
}

void Netcode::OnDestroy() { net::Client::Get().RemoveCallbacks(this); }

// Does nothing outside a room. A rejoining master gets no further than the check in NeedFreshData,
// so its NeedDataSync stays as Awake set it.
void Netcode::Start() {
    net::Client& client = net::Client::Get();
    if (!client.InRoom()) return;
    TotalNumberOfPlayers = static_cast<int>(client.PlayerList().size());
    CheckPlayersStatus();
    UpdateSpectators();
    if (NeedDataSync) NeedFreshData();
}

// Acts only when focus is lost. TotalNumberOfPlayers counts all members, watchers included; a
// master alone in the room stays connected, as nobody could take over.
void Netcode::OnApplicationFocus(bool focus) {
    if (focus) return;
    net::Client& client = net::Client::Get();
    // Leaving the master role to a member who stays in front of the table.
    if (client.InRoom() && client.IsMasterClient() && TotalNumberOfPlayers > 1) client.Disconnect();
}

// ---------------------------------------------------------------- helpers

bool Netcode::SendToAll(const std::string& name, std::vector<net::Value> args) {
    // With a game present, its SendRpc decides whether the call goes out; the direct route below
    // is for a table without one and returns false outside a room. The arguments are moved, so
    // just one route may use them.
    if (MultiGame) return MultiGame->SendRpc(name, net::RpcTarget::All, std::move(args));
    net::Client& client = net::Client::Get();
    return client.InRoom() && client.Rpc(name, net::RpcTarget::All, std::move(args));
}

// The target is whoever is master at the moment, which can be this very client; OnJoinedRoom
// relies on that.
bool Netcode::SendToMaster(const std::string& name, std::vector<net::Value> args) {
    if (MultiGame) return MultiGame->SendRpc(name, net::RpcTarget::MasterClient, std::move(args));
    net::Client& client = net::Client::Get();
    return client.InRoom() && client.Rpc(name, net::RpcTarget::MasterClient, std::move(args));
}

// Room properties and the time manager use seat numbers, while ConnectionStatus, GamePlayers and
// PlayerNames are indexed by place on this screen. Without a game the two are taken as equal.
int Netcode::ScreenIndexOfSeat(int seat) const { return MultiGame ? MultiGame->GetPlayerIndexFromID(seat) : seat; }

// Compares the squared distance over all four channels with 1e-10, a distance of 0.00001. This
// absorbs float rounding, yet one channel off by 1/255 (squared about 0.000015) already counts as
// another colour. A null image matches no colour.
bool Netcode::ColorIs(const ui::Image* image, engine::Color c) {
    if (!image) return false;
    const engine::Color& v = image->color;
    const float dr = v.r - c.r, dg = v.g - c.g, db = v.b - c.b, da = v.a - c.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

// An index outside 0 to 3 or an unset image is ignored, so callers pass on the result of
// ScreenIndexOfSeat unchecked.
void Netcode::SetIndicator(int index, engine::Color c) {
    if (index < 0 || index > 3 || !ConnectionStatus[index]) return;
    ConnectionStatus[index]->color = c;
}

// The indicator's colour is itself the state read here: repainting it changes the answer, and the
// status colours must stay distinct from one another.
bool Netcode::IsPlayerConnected(int index) const {
    return index >= 0 && index < 4 && ColorIs(ConnectionStatus[index].get(), Connected);
}

// Not the opposite of IsPlayerConnected: for a missing image or an index out of range both return
// false.
bool Netcode::IsPlayerDisconnected(int index) const {
    return index >= 0 && index < 4 && ColorIs(ConnectionStatus[index].get(), Disconnected);
}

// The limit is in characters, prefix included: "Spy12" has five and matches, "Spy123" has six and
// does not. The rfind from position 0 accepts the prefix at the start only.
bool Netcode::IsSpyAccount(const std::string& name) {
    return CharacterCount(name) <= 5 && name.rfind("Spy", 0) == 0;
}

void Netcode::SimulateDisconnect() { net::Client::Get().Disconnect(); }

// Clearing the flag first ends the attempt, so a late lobby or room callback no longer acts.
void Netcode::ShowDisconnectPanel() {
    reconnecting_ = false;
    SetShown(DisconnectPanel, true);
}

// ---------------------------------------------------------------- seats and watchers

void Netcode::CheckPlayersStatus() {
    // First paints each place as if no member were there, then lets the seated members override
    // it. The order matters: a member whose seat is still marked as a bot ends up Connected.
    for (int i = 0; i < 4; ++i) {
        const bool bot = MultiGame && MultiGame->GamePlayers[i] && MultiGame->GamePlayers[i]->IsBot;
        SetIndicator(i, bot ? BotSeat : Disconnected);
    }
    net::Client& client = net::Client::Get();
    if (!client.InRoom()) return;
    for (const net::Player& p : client.PlayerList())
        if (auto seat = RoomProperty::ReadSeat(p.CustomProperties, PhotonVar::POSITION))
            SetIndicator(ScreenIndexOfSeat(*seat), Connected);
}

// Brings the rows in line with the member list: reuses or creates a row per watcher, then removes
// the rest. Rows are matched by nickname, so members sharing one also share a row. Outside a room
// the list is empty and all rows go.
void Netcode::UpdateSpectators() {
    NumberOfPlayers = 0;
    engine::GameObject* content = SpectatorContent.get();
    std::set<std::string> live;
    net::Client& client = net::Client::Get();
    const std::vector<net::Player> members = client.InRoom() ? client.PlayerList() : std::vector<net::Player>{};
    int k = 0;
    for (std::size_t order = 0; order < members.size(); ++order) {
        const net::Player& p = members[order];
        // A nameless member could not be matched to a row; it is left out of NumberOfPlayers too,
        // even when seated.
        if (p.NickName.empty()) continue;
        if (p.CustomProperties.Contains(PhotonVar::POSITION)) {
            ++NumberOfPlayers;
            continue;
        }
        // The check for content sits inside the loop because NumberOfPlayers must be counted even
        // when there is no panel to fill.
        if (IsSpyAccount(p.NickName) || !content) continue;

        const std::string id = RoomProperty::ReadString(p.CustomProperties, PhotonVar::PlayerID).value_or("");
        const int level = RoomProperty::ReadLevel(p.CustomProperties, PhotonVar::PlayerLevel).value_or(0);
        engine::Vec3 target;
        const auto reserve = RoomProperty::ReadSeat(p.CustomProperties, PhotonVar::RESERVE);
        // A watcher with a reserved seat stands at that seat's waiting spot. The others queue
        // leftwards from the panel's centre, 2 units apart: x, x - 2, x - 4. Only they advance k,
        // so reservations leave no gaps.
        engine::GameObject* spot = reserve ? WaitingListPositions[ScreenIndexOfSeat(*reserve)].get() : nullptr;
        if (spot) {
            target = spot->transform().position();
        } else {
            const engine::Vec3 c = content->transform().position();
            target = {c.x - 2.0f * static_cast<float>(k), c.y, 0};
            ++k;
        }

        engine::GameObject* row = nullptr;
        for (int i = 0; i < content->transform().childCount(); ++i) {
            engine::GameObject* child = content->transform().GetChild(i)->gameObject();
            // A row already marked for destruction can still be among the children; reusing it
            // would make the watcher vanish with it.
            if (child->name == p.NickName && !child->IsDestroying()) {
                row = child;
                break;
            }
        }
        if (!row) {
            if (!SpectatorPrefab) continue;
            row = engine::GameObject::Instantiate(SpectatorPrefab.get(), content);
            row->name = p.NickName;
            row->SetActive(true);
            // A new row starts here and slides to its target; an existing one moves from where it
            // stands.
            row->transform().SetPosition({50, 10, 0});
            if (auto* entry = row->GetComponent<SpectatorListEntry>())
                entry->Initialize(p.NickName, static_cast<int>(order), id, level);
        }
        live.insert(p.NickName);
        ui::Tweener::Move(row, target, 1).SetEase(ui::EaseType::StrongOut);
    }
    if (!content) return;
    // Collected first and destroyed afterwards, so the child list is not altered while it is being
    // indexed.
    std::vector<engine::GameObject*> stale;
    for (int i = 0; i < content->transform().childCount(); ++i) {
        engine::GameObject* child = content->transform().GetChild(i)->gameObject();
        if (!live.count(child->name)) stale.push_back(child);
    }
    for (engine::GameObject* go : stale) engine::GameObject::Destroy(go);
}

// ---------------------------------------------------------------- catching up

void Netcode::NeedFreshData() {
    // The master is the source of the record and has nobody to ask.
    net::Client& client = net::Client::Get();
    if (!client.InRoom() || client.IsMasterClient()) return;
    NeedDataSync = true;
    SetShown(WaitingForTheHost, true);
    SendToMaster("RequestDataFromMaster", {net::Value(client.NickName())});
}

// Unlike NeedFreshData, this lets the master ask as well and shows no waiting panel. The flag must
// be set before sending, since an answer that finds it false is dropped.
void Netcode::RequestRecord() {
    NeedDataSync = true;
    SendToMaster("RequestDataFromMaster", {net::Value(net::Client::Get().NickName())});
}

void Netcode::RequestDataFromMaster(const std::string& name) {
    if (!net::Client::Get().IsMasterClient()) {
        engine::Debug::LogWarning(name + " asked for data, but this client is not the master");
        return;
    }
    engine::Debug::Log(name + " has requested Data");
    // The pause status goes out ahead of the record, and also when there turns out to be no
    // record.
    if (MyTimeManager) MyTimeManager->ResendPauseStatus();
    auto data = DataManager ? DataManager->GetSerializedData() : std::nullopt;
    if (!data) {
        engine::Debug::LogError("No game record to send to " + name);
        return;
    }
    // Sent to the whole room although one member asked; clients not waiting for a record drop it
    // at the NeedDataSync check.
    SendToAll("BroadCastGameDataOnDemand", {net::Value(std::move(*data))});
}

void Netcode::BroadCastGameDataOnDemand(const net::RpcCall& call, const std::vector<std::uint8_t>& data) {
    const net::Player* master = net::Client::Get().MasterClient();
    // Compared by actor number, since nicknames need not be unique. A record sent by a former
    // master arriving after a switch is refused as well.
    if (!master || master->ActorNumber != call.Sender.ActorNumber) {
        engine::Debug::LogWarning("Game data from " + call.Sender.NickName + " ignored: not the master");
        return;
    }
    if (!NeedDataSync) return;
    // Returns with NeedDataSync still set, so a later broadcast with content can be used.
    if (data.empty()) {
        engine::Debug::LogError("Empty game data from the master ignored");
        return;
    }
    engine::Debug::Log("Syncing data ...");
    // Cleared before loading, so one request loads one record. If members 2 and 3 both ask, the
    // master broadcasts twice; each loads the first and ignores the second.
    NeedDataSync = false;
    if (MultiGame) MultiGame->LetTheGameBegin(data);
}

// ---------------------------------------------------------------- room events

void Netcode::OnMasterClientSwitched(const net::Player& newMaster) {
    CheckPlayersStatus();
    engine::Debug::Log("Host is changed " + newMaster.NickName);
    // Only the client that has just become master goes on from here, and not after the game has
    // ended. It passes an empty record because no master sent one.
    if (net::Client::Get().IsMasterClient() && MultiGame && !MultiGame->IsGameFinished) MultiGame->LetTheGameBegin({});
}

void Netcode::OnPlayerEnteredRoom(const net::Player& player) {
    net::Client& client = net::Client::Get();
    engine::Debug::Log(player.NickName + " has entered the room");
    TotalNumberOfPlayers = static_cast<int>(client.PlayerList().size());
    UpdateSpectators();

    const auto seat = RoomProperty::ReadSeat(player.CustomProperties, PhotonVar::POSITION);
    // Watchers need nothing beyond the list refresh above; the rest concerns a taken seat.
    if (!seat) return;
    if (MultiGame && MultiGame->AmISpectator) {
        const auto mine = RoomProperty::ReadSeat(client.LocalPlayer().CustomProperties, PhotonVar::RESERVE);
        // The seat this watcher had reserved is now occupied, so the reservation is given up by
        // setting it to null.
        if (mine && *mine == *seat) {
            net::Hashtable change;
            change[PhotonVar::RESERVE] = nullptr;
            client.SetLocalPlayerProperties(change);
        }
    }
    const int index = ScreenIndexOfSeat(*seat);
    SetIndicator(index, Connected);
    if (MultiGame) {
        CardPlayer* p = MultiGame->GamePlayers[index].get();
        // The newcomer's identity replaces the old one only where the seat is free to take. A
        // missing id or level property leaves the previous value in place.
        if (p && p->IsAvailableToSit()) {
            p->PlayerName = player.NickName;
            if (MultiGame->PlayerNames[index]) MultiGame->PlayerNames[index]->text = player.NickName;
            p->IsBot = false;
            if (auto id = RoomProperty::ReadString(player.CustomProperties, PhotonVar::PlayerID)) p->PlayFabID = *id;
            if (auto level = RoomProperty::ReadLevel(player.CustomProperties, PhotonVar::PlayerLevel))
                p->PlayerLevel = *level;
            MultiGame->UpdateProfilePic(index);
        }
    }
    // Takes the seat number, not the screen index used above.
    if (MyTimeManager) MyTimeManager->ResetReductionCoef(*seat);
}

void Netcode::OnPlayerLeftRoom(const net::Player& player) {
    net::Client& client = net::Client::Get();
    engine::Debug::Log(player.NickName + " has left the room");
    TotalNumberOfPlayers = static_cast<int>(client.PlayerList().size());
    UpdateSpectators();

    // Read from the player object handed in, so it does not depend on the leaver still being in
    // the member list. A leaving watcher has no seat and stops here, its row already removed.
    const auto seat = RoomProperty::ReadSeat(player.CustomProperties, PhotonVar::POSITION);
    if (!seat) return;
    SetIndicator(ScreenIndexOfSeat(*seat), Disconnected);
    SendToAll("UpdateGiveUpRPC", {net::Value(static_cast<std::int32_t>(*seat)), net::Value(false)});
    if (MultiGame) MultiGame->UpdatePlayersNextRound();
    if (MyTimeManager) MyTimeManager->ResetReductionCoef(*seat);
}

void Netcode::OnPlayerPropertiesUpdate(const net::Player& target, const net::Hashtable& changes) {
    net::Client& client = net::Client::Get();
    if (changes.Contains(PhotonVar::RESERVE)) {
        engine::Debug::Log("player reserve " + target.NickName + " -> " + changes.Get(PhotonVar::RESERVE).ToString());
        // A cleared reservation holds no seat and skips the conflict check.
        if (auto wanted = RoomProperty::ReadSeat(changes, PhotonVar::RESERVE)) {
            std::string report = "Reserves Updated:\n";
            for (const net::Player& p : client.PlayerList()) {
                if (!p.CustomProperties.Contains(PhotonVar::RESERVE)) continue;
                report += p.NickName + ":" + p.CustomProperties.Get(PhotonVar::RESERVE).ToString() + "\n";
                const auto held = RoomProperty::ReadSeat(p.CustomProperties, PhotonVar::RESERVE);
                // Every client runs this comparison, but only the requester's own withdraws. If
                // one watcher holds seat 2 and another asks for it, the second one's client finds
                // the first and clears its own property.
                if (p.ActorNumber != target.ActorNumber && held && *held == *wanted) {
                    // Two watchers want one seat: the later request gives way.
                    if (target.IsLocal) {
                        net::Hashtable change;
                        change[PhotonVar::RESERVE] = nullptr;
                        client.SetLocalPlayerProperties(change);
                    }
                    return;
                }
            }
            engine::Debug::Log(report);
        }
    }
    if (changes.Contains(PhotonVar::POSITION)) {
        engine::Debug::Log("Position changed " + target.NickName + " " + changes.Get(PhotonVar::POSITION).ToString());
        // The game takes in the new seating first, because CheckPlayersStatus reads its players
        // and its seat mapping.
        if (MultiGame) {
            MultiGame->UpdatePlayersNextRound();
            MultiGame->UpdatePlayerPositions();
        }
        CheckPlayersStatus();
    }
    UpdateSpectators();
}

// Handles just the options present in this change; an unreadable value is ignored. The chat option
// is passed on even without a game.
void Netcode::OnRoomPropertiesUpdate(const net::Hashtable& changes) {
    if (changes.Contains(LobbyVar::OpenTable))
        if (auto open = RoomProperty::ReadBool(changes, LobbyVar::OpenTable); open && MultiGame)
            MultiGame->UpdateTableLock(*open);
    if (changes.Contains(LobbyVar::ChatAllowed))
        if (auto allowed = RoomProperty::ReadBool(changes, LobbyVar::ChatAllowed)) ChatStatusFunction.Raise(*allowed);
}

// ---------------------------------------------------------------- the own connection

void Netcode::OnDisconnected(net::DisconnectCause cause) {
    net::Client& client = net::Client::Get();
    engine::Debug::Log(std::string("Client is disconnected -> Reason: ") + net::ToString(cause) + ". " +
                       std::to_string(client.GetPing()));
    // Turn timing stops before anything else, so no timer runs on against a table that is out of
    // touch.
    if (MyTimeManager) {
        MyTimeManager->ResetTimer();
        MyTimeManager->CancelTiming();
        for (int seat = 0; seat < 4; ++seat) MyTimeManager->ResetReductionCoef(seat);
    }
    // Reconnecting with an expired ticket is pointless, so the table is quit without saving the
    // record or starting the routine.
    if (cause == net::DisconnectCause::AuthenticationTicketExpired) {
        reconnecting_ = false;
        if (MultiGame) MultiGame->OnQuit();
        return;
    }
    if (DataManager) Utils::SaveGameState(DataManager->GetSerializedData());
    // Each new disconnection restarts the waits between join attempts; OnJoinRoomFailed adds 1
    // before using it, so the first wait is 2 seconds.
    RoomJoinDelay = 1;
    // Index 0 is the local player's own place on the screen; a watcher has no seat to mark.
    if (!(MultiGame && MultiGame->AmISpectator)) SetIndicator(0, Disconnected);
    SetShown(WaitingForTheHost, true);
    if (MultiGame) MultiGame->ReadyToPlay = false;
    reconnecting_ = true;
    // A second disconnection may come while an earlier recovery is still waiting; stopping both
    // routines keeps two of them from running side by side.
    reconnectCO_.Stop();
    joinCO_.Stop();
    reconnectCO_ = StartCoroutine(ReconnectRoutine());
}

engine::Routine Netcode::ReconnectRoutine() {
    engine::Debug::Log("Reconnecting ...");
    // Reconnecting starts only once the client has fully closed the old connection, polled once a
    // second.
    while (net::Client::Get().State() != net::ClientState::Disconnected) {
        engine::Debug::Log("Waiting for client to be fully disconnected..");
        co_await engine::WaitForSeconds(1);
    }
    reconnectAttempts_ = 0;
    co_await engine::WaitForSeconds(ReconnectWait);
    for (;;) {
        ++reconnectAttempts_;
        // True ends the routine but leaves reconnecting_ set, so that the connection callbacks
        // carry on from here.
        if (net::Client::Get().Reconnect()) {
            engine::Debug::Log("Successful reconnected!");
            co_return;
        }
        // The limit counts refused calls. With a limit of 3 and a wait of W, the tries come at W,
        // 2W and 3W, and the third refusal gives up without another wait.
        if (reconnectAttempts_ >= MaxReconnectAttempts) {
            engine::Debug::LogWarning("Reconnecting refused " + std::to_string(reconnectAttempts_) + " times; giving up");
            reconnecting_ = false;
            co_return;
        }
        co_await engine::WaitForSeconds(ReconnectWait);
    }
}

void Netcode::OnConnectedToMaster() {
    if (!reconnecting_) return;
    net::Client& client = net::Client::Get();
    engine::Debug::Log("Connected and ready. Ping: " + std::to_string(client.GetPing()));
    if (!client.JoinLobby()) engine::Debug::LogError("Could not join the lobby after reconnecting");
}

void Netcode::OnJoinedLobby() {
    if (!reconnecting_) return;
    net::Client& client = net::Client::Get();
    // Already back in a room, so no join is requested; the join handler is called directly to
    // finish the recovery.
    if (const net::Room* room = client.CurrentRoom()) {
        engine::Debug::Log("CurrentRoom: " + room->Name);
        OnJoinedRoom();
        return;
    }
    if (!client.JoinRoom(RoomName)) engine::Debug::LogError("Could not ask to join the room " + RoomName);
}

void Netcode::OnJoinedRoom() {
    if (!reconnecting_) return;
    // Cleared at once so the steps below run a single time, even if the direct call from
    // OnJoinedLobby is followed by the real callback.
    reconnecting_ = false;
    net::Client& client = net::Client::Get();
    engine::Debug::Log("User: " + client.NickName() + " join the room " + RoomName + " successfully");
    if (MultiGame) MultiGame->UpdatePlayerPositions();
    CheckPlayersStatus();
    for (const net::Player& p : client.PlayerList())
        engine::Debug::Log("Member " + std::to_string(p.ActorNumber) + ": " + p.NickName +
                           (p.IsMasterClient ? " (master)" : ""));
    // The master asks too, and answers itself.
    RequestRecord();
    if (RizaDuzi* hub = RizaDuzi::instance()) hub->SendStatusUpdate(static_cast<int>(UserStatus::Playing), RoomName);
}

void Netcode::OnJoinRoomFailed(int code, const std::string& message) {
    if (!reconnecting_) return;
    net::Client& client = net::Client::Get();
    // These two codes are final, since repeating the join cannot help. Any other failure is
    // retried with no limit on the number of tries, each wait one second longer: 2, 3, 4.
    if (code == net::ErrorCode::RoomDoesNotExist || code == net::ErrorCode::TicketExpired) {
        engine::Debug::LogWarning("The room " + RoomName + " cannot be joined again: " + message);
        ShowDisconnectPanel();
        return;
    }
    engine::Debug::LogError("User: " + client.NickName() + " Failed to join the room " + RoomName);
    RoomJoinDelay += 1;
    joinCO_.Stop();
    joinCO_ = StartCoroutine(JoinAgainLater(RoomJoinDelay));
}

// If the room refuses this join too, OnJoinRoomFailed schedules the next one with a longer delay.
engine::Routine Netcode::JoinAgainLater(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (!net::Client::Get().JoinRoom(RoomName)) engine::Debug::LogError("Could not ask to join the room " + RoomName);
}

// A failure during recovery ends it with the disconnect panel and no retry; at other times it is
// ignored here.
void Netcode::OnCreateRoomFailed(int /*code*/, const std::string& message) {
    if (!reconnecting_) return;
    engine::Debug::LogError("Creating Room Failed:" + message);
    ShowDisconnectPanel();
}

void Netcode::OnLeftLobby() { engine::Debug::Log("Left Lobby"); }
