// LobbyMainPanel inside a table: joining, seats by arrival at a pro table, the pro countdown and
// the start of the game. The table screen's lists, chairs and ready checks build on this.
#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/online/RoomProperty.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"

namespace {
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

std::string LobbyMainPanel::GameScene() const { return "MultiPlayer" + Utils::GetCurrentGame(); }

void LobbyMainPanel::OnJoinedRoom() {
    net::Client& c = net::Client::Get();
    const net::Room* room = c.CurrentRoom();
    if (!room) return;
    ++joins_;
    auto& prefs = gameObject()->app().prefs();
    const bool rejoin = prefs.HasKey(Keys::IsItReJoin);
    engine::Debug::Log(TextFormat::Format("Joined Room: {0} IsItReJoin: {1}", {room->Name, rejoin ? "True" : "False"}));
    RunIfRegistered("CloseFriendPanel");

    const std::string& own = PlayFabOperation::ID();
    for (const net::Player& p : c.PlayerListOthers()) {
        const std::string id = RoomProperty::ReadString(p.CustomProperties, PhotonVar::PlayerID).value_or("");
        if (!id.empty() && id == own) {
            ShowMessage(Words().Translate(TranslateKey::ErrorSameAccount), false);
            engine::Debug::LogWarning("This account already sits at " + room->Name + "; leaving it");
            TriggerMenu = "None";
            c.LeaveRoom();
            return;
        }
    }
    if (rejoin) {
        SetShown(LoadingBarLoop, false);
        prefs.SetString(Keys::IsItReJoin, "true");
        c.SetAutomaticallySyncScene(true);
        if (c.IsMasterClient()) LoadGame(true);
        return;
    }
    if (PlayFabOperation* gw = PlayFabOperation::instance()) gw->ResetTrophyAndXP();
    FriendlyTable = RoomProperty::ReadBool(room->CustomProperties, LobbyVar::FriendlyTable).value_or(true);
    prefs.DeleteKey(Keys::IsItReJoin);
    IAmSeated = false;
    net::Hashtable mine{{PhotonVar::RESERVE, net::Value()}};
    mine[PhotonVar::POSITION] = FriendlyTable ? net::Value() : net::Value(static_cast<int>(c.PlayerList().size()) - 1);
    c.SetLocalPlayerProperties(mine);

    if (InsideRoomPanel) SetActivePanel(InsideRoomPanel->name);
    if (RoomNameText) RoomNameText->text = room->Name;
    c.SetAutomaticallySyncScene(true);
    SetShown(LoadingBarLoop, false);
    UpdatePositions();
    if (ProTable()) {
        RefreshInsideProRoom();
        proCountdown_.Stop();
        proCountdown_ = StartCoroutine(ProCountdown(room->Name, joins_));
    }
}

void LobbyMainPanel::OnPlayerEnteredRoom(const net::Player& player) {
    engine::Debug::Log(player.NickName + " Entered!");
    UpdatePositions();
    RefreshInsideProRoom();
}

void LobbyMainPanel::OnPlayerLeftRoom(const net::Player& player) {
    engine::Debug::Log(player.NickName + " Left!");
    net::Client& c = net::Client::Get();
    if (ProTable() && c.InRoom()) {
        // Seats follow the arrival order: the members after the leaver move up one.
        const auto list = c.PlayerList();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].IsLocal) continue;
            const int seat = RoomProperty::ReadSeat(list[i].CustomProperties, PhotonVar::POSITION).value_or(-1);
            if (seat != static_cast<int>(i)) c.SetLocalPlayerProperties({{PhotonVar::POSITION, static_cast<int>(i)}});
        }
    }
    UpdatePositions();
    RefreshInsideProRoom();
}

void LobbyMainPanel::OnPlayerPropertiesUpdate(const net::Player&, const net::Hashtable&) { UpdatePositions(); }

void LobbyMainPanel::OnMasterClientSwitched(const net::Player& master) {
    net::Client& c = net::Client::Get();
    if (master.IsLocal && c.IsConnectedAndReady() && c.InRoom()) {
        PlayFabOperation* gw = PlayFabOperation::instance();
        c.SetRoomProperties({{PhotonVar::PlayerID, PlayFabOperation::ID()},
                             {LobbyVar::HostName, c.NickName()},
                             {PhotonVar::PlayerLevel, gw ? gw->GetLevel() : 0},
                             {PhotonVar::VIP, gw ? gw->VipStatus() : false}});
    }
    RefreshInsideProRoom();
}

void LobbyMainPanel::OnLeftRoom() {
    engine::Debug::Log("I left the Room");
    net::Client& c = net::Client::Get();
    c.SetAutomaticallySyncScene(false);
    // A countdown belongs to the table it started at.
    proCountdown_.Stop();
    c.SetLocalPlayerProperties({{PhotonVar::POSITION, net::Value()}, {PhotonVar::RESERVE, net::Value()}});
    IAmSeated = false;
    for (auto& t : SeatNames)
        if (t) t->text.clear();
    SetShown(LoadingBarLoop, false);
}

void LobbyMainPanel::UpdatePositions() {
    net::Client& c = net::Client::Get();
    std::array<std::string, 4> names;
    std::array<bool, 4> taken{};
    IAmSeated = false;
    for (const net::Player& p : c.PlayerList()) {
        const std::optional<int> seat = RoomProperty::ReadSeat(p.CustomProperties, PhotonVar::POSITION);
        if (!seat) continue;
        if (taken[*seat]) continue;  // the earlier member keeps the chair
        taken[*seat] = true;
        names[*seat] = p.NickName;
        if (p.IsLocal) IAmSeated = true;
    }
    for (int s = 0; s < 4; ++s)
        if (SeatNames[s]) SeatNames[s]->text = names[s];
    // The master tells the table list who sits.
    if (c.IsMasterClient() && c.InRoom()) {
        net::Hashtable seats;
        const net::Room* room = c.CurrentRoom();
        for (int s = 0; s < 4; ++s) {
            const std::string key = PhotonVar::Players + std::to_string(s);
            if (room->CustomProperties.Get(key).AsString() != names[s]) seats[key] = names[s];
        }
        if (!seats.empty()) c.SetRoomProperties(seats);
    }
}

void LobbyMainPanel::RefreshInsideProRoom() {
    if (PlayerCount)
        PlayerCount->text = TextFormat::Format("{0}/{1}", {std::to_string(net::Client::Get().PlayerList().size()), "4"});
}

bool LobbyMainPanel::CheckPlayersReady() const {
    net::Client& c = net::Client::Get();
    if (!c.IsMasterClient()) return false;
    if (AllowGameStart) return true;
    int seated = 0, ready = 0;
    for (const net::Player& p : c.PlayerList()) {
        if (p.CustomProperties.Contains(PhotonVar::POSITION)) ++seated;
        if (RoomProperty::ReadBool(p.CustomProperties, LobbyVar::PLAYER_READY).value_or(false)) ++ready;
    }
    return FriendlyTable ? (ready == seated && ready > 0) : ready == 4;
}

engine::Routine LobbyMainPanel::ProCountdown(std::string room, std::uint64_t join) {
    int waited = 0;
    int countdown = 3;
    const int limit = gameObject()->app().random().Range(ProWaitMin, ProWaitMax);
    for (;;) {
        net::Client& c = net::Client::Get();
        // Only the table it was started for: a later table has a countdown of its own.
        if (!c.InRoom() || c.CurrentRoom()->Name != room || join != joins_) co_return;
        ++waited;
        if (static_cast<int>(c.PlayerList().size()) >= 4 || waited > limit) {
            if (c.IsMasterClient()) {
                if (countdown <= 0) {
                    OnStartGameButtonClicked();
                    co_return;
                }
                if (countdown == 3) c.SetRoomProperties({{LobbyVar::OpenTable, false}});
            }
            --countdown;
        }
        if (CountDown) CountDown->text = TextFormat::Format("{0} ~ 30s", {std::to_string(waited)});
        if (ProTableSlider) ProTableSlider->SetValue(waited * 100.0f / (limit + 3));
        co_await engine::WaitForSeconds(1);
    }
}

void LobbyMainPanel::OnStartGameButtonClicked() {
    if (FriendlyTable && !CheckPlayersReady()) return;
    net::Client& c = net::Client::Get();
    if (!c.InRoom()) return;
    c.SetRoomProperties({{LobbyVar::Started, true}});
    LoadGame(false);
    c.Rpc("GameHasStarted", net::RpcTarget::All, {net::Value(Utils::GameCoin()), net::Value(AllowSpectate)});
}

void LobbyMainPanel::LoadGame(bool rejoin) {
    LevelLoader* loader = LevelLoader::main();
    if (!loader) {
        net::Client::Get().LoadLevel(GameScene());
        return;
    }
    if (rejoin) loader->LoadMultiPlayerWithNoDelay(GameScene());
    else loader->LoadMultiPlayerWithDelay(GameScene());
}

void LobbyMainPanel::GameHasStarted(const net::RpcCall& call, int, bool allowSpectator) {
    net::Client& c = net::Client::Get();
    const net::Player* master = c.MasterClient();
    if (!master || master->ActorNumber != call.Sender.ActorNumber) {
        engine::Debug::LogWarning("\"GameHasStarted\" from " + call.Sender.NickName + ", who is not the master; ignored");
        return;
    }
    if (!c.IsMasterClient() && !allowSpectator && !IAmSeated) {
        c.SetAutomaticallySyncScene(false);
        OnLeaveGameButtonClicked();
        return;
    }
    SetShown(LoadingBarLoop, false);
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Shuffle");
    if (ProTableSlider) ProTableSlider->SetValue(100);
    SetActivePanel("Left");
    if (LevelLoader* loader = LevelLoader::main()) loader->BattleAnimation();
}
