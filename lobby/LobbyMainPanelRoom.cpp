// LobbyMainPanel inside a table: the member list, the four chairs and their ready marks, the
// friendly host's start once every seated member is ready, the pro table's seats by arrival and
// its countdown, the start itself, the master's kick, and the single-player tables.
#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/online/RoomProperty.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "economy/CoinManager.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/PlayerListEntry.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"

namespace {
// A null reference is skipped, so the panel's methods can switch widgets on and off without first
// checking that each one was assigned.
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// For a component reference the whole owning game object is shown or hidden, not the component
// alone.
template <class W>
void SetShown(const engine::Ref<W>& widget, bool on) {
    if (widget) widget->gameObject()->SetActive(on);
}

// Names of the rooms the local player was kicked from. KickUserRPC adds to the list;
// IsRoomEligibleToShow hides these rooms and JoinRefusal turns down a join to them.
struct TableStatics {
    std::vector<std::string> forbidden;
};

// An empty result means that no seat could be read for the member. It must not be taken for chair
// 0, which is a real chair.
std::optional<int> SeatOf(const net::Player& p) { return RoomProperty::ReadSeat(p.CustomProperties, PhotonVar::POSITION); }
// A missing mark counts as not ready, so a member who has just come in does not have to publish
// anything first.
bool ReadyOf(const net::Player& p) {
    return RoomProperty::ReadBool(p.CustomProperties, LobbyVar::PLAYER_READY).value_or(false);
}
}  // namespace

// The list belongs to the App rather than to the panel, so it does not depend on the lifetime of
// one panel object. The result is a reference: what a caller adds stays in the list.
std::vector<std::string>& LobbyMainPanel::ForbiddenList() { return engine::App::Current().Statics<TableStatics>().forbidden; }

// LoadGame hands this name to either loader, so a scene named "MultiPlayer" plus the current
// game's name has to exist for each game played here.
std::string LobbyMainPanel::GameScene() const { return "MultiPlayer" + Utils::GetCurrentGame(); }

// ---- networking events ----

void LobbyMainPanel::OnJoinedRoom() {
    // OnJoinedTable writes or deletes the IsItReJoin key before it calls this method, and the key
    // picks the path. With the key, the player enters a game: seat and ready mark stay untouched
    // and the member list is not built. Without it, both are reset and the table view is filled
    // from the room.
    net::Client& c = net::Client::Get();
    const net::Room* room = c.CurrentRoom();
    if (!room) return;
    // Counted for a rejoin as well. ProCountdown keeps the number it was started with and ends
    // once the two differ, so a countdown from an earlier stay cannot go on when the player
    // returns to a room of the same name.
    ++joins_;
    auto& prefs = gameObject()->app().prefs();
    const bool rejoin = prefs.HasKey(Keys::IsItReJoin);
    engine::Debug::Log(TextFormat::Format("Joined Room: {0} IsItReJoin: {1}", {room->Name, rejoin ? "True" : "False"}));
    RunIfRegistered("CloseFriendPanel");

    // One account may be at a table only once. The check stands before the rejoin branch and so
    // covers both ways in. An empty id is skipped, or two members without an id would pass for the
    // same account.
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
        // Switched on before any loading: the master alone loads the scene, and the other members
        // follow it through this synchronisation.
        c.SetAutomaticallySyncScene(true);
        if (c.IsMasterClient()) LoadGame(true);
        return;
    }
    if (PlayFabOperation* gw = PlayFabOperation::instance()) gw->ResetTrophyAndXP();
    FriendlyTable = RoomProperty::ReadBool(room->CustomProperties, LobbyVar::FriendlyTable).value_or(true);
    prefs.DeleteKey(Keys::IsItReJoin);
    IAmSeated = false;
    isPlayerReady = false;
    // Null takes back a seat or reserve mark left from an earlier table. At a friendly table the
    // player then picks a chair; at a pro table the seat follows the arrival. The member list
    // already includes the local player, so the third to arrive sees three members and takes chair
    // 2.
    net::Hashtable mine{{PhotonVar::RESERVE, net::Value()}};
    mine[PhotonVar::POSITION] = FriendlyTable ? net::Value() : net::Value(static_cast<int>(c.PlayerList().size()) - 1);
    c.SetLocalPlayerProperties(mine);

    if (InsideRoomPanel) SetActivePanel(InsideRoomPanel->name);
    if (RoomNameText) RoomNameText->text = room->Name;
    // The entries must exist before UpdateKickButtons runs, because it walks PlayerListEntries and
    // sets the button on each one.
    ClearPlayerList();
    for (const net::Player& p : c.PlayerList()) MakeEntry(p);
    UpdatePositions();
    UpdateKickButtons();

    SetShown(PlayerReadyButton, false);
    SetShown(StandButton, false);
    SetShown(ChairsObject, true);
    SetShown(ChairsButtons, true);
    SetShown(LeaveButton, true);
    // Only the master sees the start button. Whether it can be pressed is decided separately by
    // CheckPlayersReady, and OnMasterClientSwitched shows it to a member who becomes master later.
    SetShown(StartGameButton, c.IsMasterClient());
    SetActiveStartButton(CheckPlayersReady());
    c.SetAutomaticallySyncScene(true);
    SetShown(LoadingBarLoop, false);

    SetShown(FriendlyTableObjects, FriendlyTable);
    SetShown(ProTableObjects, !FriendlyTable);
    if (ProTable()) {
        SetShown(CancelButton, true);
        if (ProTableSlider) ProTableSlider->SetValue(0);
        RefreshInsideProRoom();
        // Stopped before the handle is overwritten, so that two countdowns never run for one
        // panel. The new one gets the room name and the join number as its proof of still being at
        // the right table.
        proCountdown_.Stop();
        proCountdown_ = StartCoroutine(ProCountdown(room->Name, joins_));
    }
}

void LobbyMainPanel::OnPlayerEnteredRoom(const net::Player& player) {
    engine::Debug::Log(player.NickName + " has entered the room");
    if (FriendlyTable)
        if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Join");
    // The entry comes first: UpdateKickButtons can only set the button of an entry that is already
    // in the list.
    MakeEntry(player);
    UpdateKickButtons();
    UpdatePositions();
    SetActiveStartButton(CheckPlayersReady());
    RefreshInsideProRoom();
}

void LobbyMainPanel::OnPlayerLeftRoom(const net::Player& player) {
    engine::Debug::Log(player.NickName + " Left!");
    net::Client& c = net::Client::Get();
    if (ProTable() && c.InRoom()) {
        // Seats follow the arrival order: the members after the leaver move up one.
        const auto list = c.PlayerList();
        // Each client corrects only its own seat, so no two clients write the same member. With A,
        // B, C and D on chairs 0 to 3, B leaving puts C at index 1 and D at index 2; C then writes
        // 1, D writes 2, and A writes nothing.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (!list[i].IsLocal) continue;
            const int seat = SeatOf(list[i]).value_or(-1);
            if (seat != static_cast<int>(i)) c.SetLocalPlayerProperties({{PhotonVar::POSITION, static_cast<int>(i)}});
        }
    }
    // A leaver without an entry changes nothing here, so the chairs and the start button are
    // redrawn only when an entry was really removed.
    auto it = PlayerListEntries.find(player.ActorNumber);
    if (it != PlayerListEntries.end()) {
        if (it->second) engine::GameObject::Destroy(it->second->gameObject());
        PlayerListEntries.erase(it);
        SetActiveStartButton(CheckPlayersReady());
        UpdatePositions();
    }
    RefreshInsideProRoom();
}

void LobbyMainPanel::OnPlayerPropertiesUpdate(const net::Player& player, const net::Hashtable&) {
    // Seats and ready marks are both player properties, so any member's change redraws all four
    // chairs and decides the start button anew, instead of working out what changed.
    UpdatePositions();
    SetActiveStartButton(CheckPlayersReady());
    if (player.IsLocal) LocalPlayerPropertiesUpdated();
}

void LobbyMainPanel::LocalPlayerPropertiesUpdated() { SetActiveStartButton(CheckPlayersReady()); }

void LobbyMainPanel::OnMasterClientSwitched(const net::Player& master) {
    net::Client& c = net::Client::Get();
    // The room carries its host's id, name, level and VIP mark. They are written again for the new
    // master because the table list and JoinRefusal judge a room by this id, for the ban as well
    // as for the friends-only rule.
    if (master.IsLocal && c.IsConnectedAndReady() && c.InRoom()) {
        PlayFabOperation* gw = PlayFabOperation::instance();
        c.SetRoomProperties({{PhotonVar::PlayerID, PlayFabOperation::ID()},
                             {LobbyVar::HostName, c.NickName()},
                             {PhotonVar::PlayerLevel, gw ? gw->GetLevel() : 0},
                             {PhotonVar::VIP, gw ? gw->VipStatus() : false}});
    }
    // The widgets need only the room, not a ready connection, so they are updated even when the
    // properties above could not be sent.
    if (master.IsLocal && c.InRoom()) {
        SetActiveStartButton(CheckPlayersReady());
        UpdateKickButtons();
        SetShown(StartGameButton, true);
    }
    RefreshInsideProRoom();
}

void LobbyMainPanel::OnLeftRoom() {
    engine::Debug::Log("I left the Room");
    net::Client& c = net::Client::Get();
    // Switched off on leaving so that the old table's master can no longer take this client along
    // into a scene.
    c.SetAutomaticallySyncScene(false);
    // A countdown belongs to the table it started at.
    proCountdown_.Stop();
    FlashCoRoutine.Stop();
    ClearPlayerList();
    // Seat and reserve are the player's own properties, not the room's, so they are cleared here
    // to keep them from being carried into the next table.
    c.SetLocalPlayerProperties({{PhotonVar::POSITION, net::Value()}, {PhotonVar::RESERVE, net::Value()}});
    IAmSeated = false;
    isPlayerReady = false;
    ResetChairs();
    SetShown(LoadingBarLoop, false);
}

// ---- the member list ----

void LobbyMainPanel::MakeEntry(const net::Player& player) {
    if (!PlayerListEntryPrefab || !PlayerList) return;
    // An actor number has one entry at most. A second call for the same member destroys the old
    // widget before the new one takes its place in the map.
    if (auto old = PlayerListEntries.find(player.ActorNumber); old != PlayerListEntries.end() && old->second)
        engine::GameObject::Destroy(old->second->gameObject());
    PlayerListEntry* entry = PlayerListEntryPrefab(PlayerList.get());
    if (!entry) return;
    const net::Hashtable& p = player.CustomProperties;
    entry->Initialize(player.ActorNumber, player.NickName, RoomProperty::ReadString(p, PhotonVar::PlayerID).value_or(""),
                      RoomProperty::ReadLevel(p, PhotonVar::PlayerLevel).value_or(0),
                      RoomProperty::ReadBool(p, PhotonVar::VIP).value_or(false));
    PlayerListEntries[player.ActorNumber] = engine::Ref<PlayerListEntry>(entry);
}

void LobbyMainPanel::ClearPlayerList() {
    for (auto& [actor, entry] : PlayerListEntries)
        if (entry) engine::GameObject::Destroy(entry->gameObject());
    PlayerListEntries.clear();
}

void LobbyMainPanel::UpdateKickButtons() {
    net::Client& c = net::Client::Get();
    const bool master = c.InRoom() && c.IsMasterClient();
    // The master gets no kick button on its own entry, and other members see none at all. This has
    // to run again whenever an entry is made or the master changes.
    const int own = c.LocalPlayer().ActorNumber;
    for (auto& [actor, entry] : PlayerListEntries) {
        if (!entry) continue;
        if (master && actor != own) entry->EnableKickButton();
        else SetShown(entry->KickButton, false);
    }
}

// ---- chairs ----

void LobbyMainPanel::ResetChairs() {
    ImageManager& images = ImageManager::Default();
    for (int s = 0; s < 4; ++s) {
        if (ChairPicturesImage[s]) images.EmptySpot(ChairPicturesImage[s].get());
        if (ChairNames[s]) ChairNames[s]->text.clear();
        SetShown(ChairsReady[s], false);
    }
}

void LobbyMainPanel::SitOnChair(const net::Player& player, int pos) {
    // The position indexes the four-element chair arrays, so anything outside 0 to 3 is dropped
    // here.
    if (pos < 0 || pos > 3) return;
    const std::string id = RoomProperty::ReadString(player.CustomProperties, PhotonVar::PlayerID).value_or("");
    if (ChairPicturesImage[pos]) ImageManager::Default().UpdateProfilePic(ChairPicturesImage[pos].get(), id);
    if (ChairNames[pos]) ChairNames[pos]->SetText(player.NickName, true);
}

void LobbyMainPanel::SetPlayerReady(int pos, bool ready) {
    if (pos >= 0 && pos <= 3) SetShown(ChairsReady[pos], ready);
}

void LobbyMainPanel::UpdatePositions() {
    net::Client& c = net::Client::Get();
    // All chairs are emptied first, because the loop below touches only those that are taken;
    // without this a player who stood up would stay in the picture.
    ResetChairs();
    std::array<std::string, 4> names;
    std::array<bool, 4> taken{};
    std::size_t named = 0;
    IAmSeated = false;
    for (const net::Player& p : c.PlayerList()) {
        if (!p.CustomProperties.Contains(PhotonVar::POSITION)) continue;
        // Names are packed in list order and not by chair: two members on chairs 3 and 1 fill
        // Players0 and Players1. FindProRoom only asks whether a name is among the four, so the
        // order does not matter to it.
        if (named < names.size()) names[named++] = p.NickName;
        const std::optional<int> seat = SeatOf(p);
        if (!seat) continue;
        // Set before the clash is settled. If the local player loses the chair, OnStandClick sets
        // it back to false.
        if (p.IsLocal) IAmSeated = true;
        if (!taken[*seat]) {
            taken[*seat] = true;
            SitOnChair(p, *seat);
            SetPlayerReady(*seat, ReadyOf(p));
        } else if (p.IsLocal) {
            // Two claims of one chair: the earlier member in the list keeps it.
            OnStandClick();
        }
    }
    // The master tells the table list who sits.
    if (c.IsMasterClient() && c.InRoom()) {
        // Only names that differ from the room's are sent, and nothing at all when they agree.
        // This method runs on every player change, so sending all four each time would mean a room
        // update for each of them.
        net::Hashtable seats;
        const net::Room* room = c.CurrentRoom();
        for (int s = 0; s < 4; ++s) {
            const std::string key = PhotonVar::Players + std::to_string(s);
            if (room->CustomProperties.Get(key).AsString() != names[s]) seats[key] = names[s];
        }
        if (!seats.empty()) c.SetRoomProperties(seats);
    }
}

void LobbyMainPanel::OnPositionClick(int pos) {
    if (pos < 0 || pos > 3) return;
    net::Client& c = net::Client::Get();
    if (!c.IsConnected() || !c.InRoom()) return;
    // A taken chair ignores the click, the player's own chair included. Two players can still
    // click one free chair at the same moment; UpdatePositions settles that once both seats are
    // known.
    for (const net::Player& p : c.PlayerList())
        if (SeatOf(p) == pos) return;
    c.SetLocalPlayerProperties({{PhotonVar::POSITION, pos}});
    SetShown(PlayerReadyButton, true);
    SetShown(StandButton, true);
}

void LobbyMainPanel::OnStandClick() {
    IAmSeated = false;
    // The ready mark goes together with the seat, since CheckPlayersReady counts ready members
    // without asking whether they sit.
    net::Client::Get().SetLocalPlayerProperties({{PhotonVar::POSITION, net::Value()}, {LobbyVar::PLAYER_READY, net::Value()}});
    SetShown(PlayerReadyButton, false);
    SetShown(StandButton, false);
    isPlayerReady = false;
}

void LobbyMainPanel::OnReadyClick() {
    isPlayerReady = !isPlayerReady;
    net::Client::Get().SetLocalPlayerProperties({{LobbyVar::PLAYER_READY, isPlayerReady}});
    SetActiveStartButton(CheckPlayersReady());
}

// ---- the start ----

void LobbyMainPanel::RefreshInsideProRoom() {
    if (PlayerCount)
        PlayerCount->text = TextFormat::Format("{0}/{1}", {std::to_string(net::Client::Get().PlayerList().size()), "4"});
}

bool LobbyMainPanel::CheckPlayersReady() const {
    net::Client& c = net::Client::Get();
    // Only the master can start a table, so for other members the answer is no, even with
    // AllowGameStart set.
    if (!c.IsMasterClient()) return false;
    if (AllowGameStart) return true;
    int seated = 0, ready = 0;
    for (const net::Player& p : c.PlayerList()) {
        if (p.CustomProperties.Contains(PhotonVar::POSITION)) ++seated;
        if (ReadyOf(p)) ++ready;
    }
    // At a friendly table the seated members decide: two seated and two ready is enough, two
    // seated and one ready is not, and members without a chair do not hold up the start. The test
    // for more than zero keeps an empty table, where 0 equals 0, from starting.
    return FriendlyTable ? (ready == seated && ready > 0) : ready == 4;
}

void LobbyMainPanel::SetActiveStartButton(bool status) {
    if (StartGameButton) StartGameButton->interactable = status;
    // The running flash is stopped on every call, or repeated updates would stack several of them
    // on one button. White restores the alpha that the flash may have left low.
    FlashCoRoutine.Stop();
    if (!status) {
        if (StartButton) StartButton->color = engine::Color::white();
        return;
    }
    if (StartButton) FlashCoRoutine = StartCoroutine(FlashStartButton());
}

engine::Routine LobbyMainPanel::FlashStartButton() {
    constexpr float step = 0.03f;
    float direction = -1;
    for (;;) {
        if (!StartButton) co_return;
        float alpha = StartButton->color.a;
        // The direction turns before a step would leave the range 0.1 to 1. The small tolerance
        // absorbs float rounding, so the step that lands on a bound still counts as inside. One
        // sweep of 0.9 takes 30 steps of 0.03, about 0.9 seconds.
        if (alpha + direction * step < 0.1f - 1e-4f || alpha + direction * step > 1 + 1e-4f) direction = -direction;
        alpha = std::clamp(alpha + direction * step, 0.1f, 1.0f);
        StartButton->color.a = alpha;
        co_await engine::WaitForSeconds(0.03f);
    }
}

engine::Routine LobbyMainPanel::ProCountdown(std::string room, std::uint64_t join) {
    // One pass per second. Once four members are present or the limit is passed, three counts
    // follow. With a limit of 20, the master closes the table at pass 21, the slider is full at
    // pass 23 and the game starts at pass 24. A full table goes through the same counts earlier.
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
            // Every client counts down, not just the master, so a member who becomes master
            // halfway goes on from the same point. If a player leaves before the limit, the count
            // pauses where it is and is not set back to 3.
            --countdown;
        }
        if (CountDown) CountDown->text = TextFormat::Format("{0} ~ 30s", {std::to_string(waited)});
        if (ProTableSlider) ProTableSlider->SetValue(waited * 100.0f / (limit + 3));
        co_await engine::WaitForSeconds(1);
    }
}

void LobbyMainPanel::OnStartGameButtonClicked() {
    // Only friendly tables need the ready marks. ProCountdown also starts a table that has waited
    // long enough with fewer than four members.
    if (FriendlyTable && !CheckPlayersReady()) return;
    net::Client& c = net::Client::Get();
    if (!c.InRoom()) return;
    c.SetRoomProperties({{LobbyVar::Started, true}});
    LoadGame(false);
    c.Rpc("GameHasStarted", net::RpcTarget::All, {net::Value(Utils::GameCoin()), net::Value(AllowSpectate)});
}

void LobbyMainPanel::LoadGame(bool rejoin) {
    LevelLoader* loader = LevelLoader::main();
    // Without a LevelLoader the network client loads the scene directly, so a start never depends
    // on the loader being present.
    if (!loader) {
        net::Client::Get().LoadLevel(GameScene());
        return;
    }
    if (rejoin) loader->LoadMultiPlayerWithNoDelay(GameScene());
    else loader->LoadMultiPlayerWithDelay(GameScene());
}

namespace {
bool FromMaster(const net::RpcCall& call, const char* name) {
    // Any member can send a call by name, so the handlers below compare the sender with the
    // current master. When no master is known, the call is ignored too.
    const net::Player* master = net::Client::Get().MasterClient();
    if (master && master->ActorNumber == call.Sender.ActorNumber) return true;
    engine::Debug::LogWarning(std::string("\"") + name + "\" from " + call.Sender.NickName + ", who is not the master; ignored");
    return false;
}
}  // namespace

void LobbyMainPanel::GameHasStarted(const net::RpcCall& call, int, bool allowSpectator) {
    if (!FromMaster(call, "GameHasStarted")) return;
    net::Client& c = net::Client::Get();
    // A member without a chair may stay only if the master allowed spectators. Scene
    // synchronisation goes off before leaving, or the master's load could still pull this client
    // into the game.
    if (!c.IsMasterClient() && !allowSpectator && !IAmSeated) {
        c.SetAutomaticallySyncScene(false);
        OnLeaveGameButtonClicked();
        return;
    }
    SetShown(LoadingBarLoop, false);
    // The wallet shows the fee go; the table itself charges it when the game starts.
    if (IAmSeated)
        if (auto* coins = engine::GameObject::FindObjectOfType<CoinManager>()) coins->AnimateCoin(-Utils::GameCoin(), false);
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Shuffle");
    if (ProTableSlider) ProTableSlider->SetValue(100);
    SetActivePanel("Left");
    SetShown(ChairsObject, false);
    SetShown(LeaveButton, false);
    SetShown(PlayerReadyButton, false);
    SetShown(StandButton, false);
    SetShown(StartGameButton, false);
    SetShown(CancelButton, false);
    if (LevelLoader* loader = LevelLoader::main()) loader->BattleAnimation();
}

// ---- the kick ----

void LobbyMainPanel::KickUser(int actorNumber) {
    net::Client& c = net::Client::Get();
    if (!c.InRoom() || !c.IsMasterClient()) return;
    // The call goes out before the removal, while the member is still in the room to receive it.
    // Everyone gets it, and KickUserRPC acts only where the actor number is the client's own.
    c.Rpc("KickUserRPC", net::RpcTarget::All, {net::Value(actorNumber)});
    // The service removes the member and keeps it out, whatever its own client does.
    c.KickPlayer(actorNumber);
}

void LobbyMainPanel::KickUserRPC(const net::RpcCall& call, int actorNumber) {
    if (!FromMaster(call, "KickUserRPC")) return;
    net::Client& c = net::Client::Get();
    if (!c.InRoom() || actorNumber != c.LocalPlayer().ActorNumber) return;
    // The name is copied before LeaveRoom, because the room object need not outlast the stay; it
    // is needed afterwards for the forbidden list.
    const std::string room = c.CurrentRoom()->Name;
    TriggerMenu = "Right";
    if (RoomListPanel) SetActivePanel(RoomListPanel->name);
    proCountdown_.Stop();
    c.LeaveRoom();
    ShowMessage(Words().Translate(TranslateKey::KickFromRoom), false);
    auto& forbidden = ForbiddenList();
    if (std::find(forbidden.begin(), forbidden.end(), room) == forbidden.end()) forbidden.push_back(room);
}

// ---- single-player tables ----

void LobbyMainPanel::OnSoloClick() {
    if (!SoloAllowed()) return;
    OpenSoloRoom();
}

bool LobbyMainPanel::SoloAllowed() {
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return false;
    }
    // Offline (never signed in) the table against the bots plays without a fee.
    PlayFabGateway* g = Gateway();
    // The fee is tested only with a ready gateway and when a coin check has been assigned; an
    // unassigned check counts as enough coins.
    if (g && g->Ready && HasEnoughCoinForGame && !HasEnoughCoinForGame()) {
        SetShown(GoToCoinConfirmation, true);
        return false;
    }
    return true;
}

void LobbyMainPanel::StartSoloPlay() {
    // SoloAllowed is asked again although OnSoloClick already did: the penalty or the coins may
    // have changed while the solo room was open. While soloStarting_ is set, a second press does
    // nothing.
    if (soloStarting_ || !SoloAllowed()) return;
    DeactivateMainMenuButtons();
    net::Client& c = net::Client::Get();
    // The lobby is left before the single-player game begins, as that table needs no room from it.
    if (c.InLobby()) c.LeaveLobby();
    PlaySinglePlayer();
}
