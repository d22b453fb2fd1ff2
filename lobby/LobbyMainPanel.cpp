/*
 * Drives the lobby from app start to a joined lobby: backend sign-in leads to the network login,
 * the master server, then the lobby, where the menu appears. Awake registers the panels, OnEnable
 * hooks the gateway and network callbacks, and Start begins the login, so later steps run from
 * those callbacks. Panel changes go through CurrentPanel and TriggerMenu, which SetActivePanel
 * consumes. Lost connections return through OnDisconnected, whose counters decide between another
 * login and the error panel. Update handles the Escape key and moves the connection bar.
 */
#include "lobby/LobbyMainPanel.h"

#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "lobby/Authentication.h"
#include "lobby/LeaverPenalty.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"
#include "social/RizaDuzi.h"

namespace {
// Polls twice a second for at most 60 rounds, about 30 seconds, and then sends the trophies even
// if the reset time never arrived. The gateway is fetched anew each round because it may disappear
// while the routine sleeps.
engine::Routine SendTrophiesOnceTheSeasonIsKnown() {
    for (int i = 0; i < 60; ++i) {
        PlayFabGateway* gw = PlayFabGateway::Get();
        if (!gw) co_return;
        if (gw->NextReset) break;
        co_await engine::WaitForSeconds(0.5);
    }
    if (PlayFabGateway* gw = PlayFabGateway::Get()) gw->UpdateLeaderBoards();
}

// Kept per app rather than as a plain global, so several apps in one process each have their own
// lobby controller.
struct LobbyStatics {
    LobbyMainPanel* instance = nullptr;
};
LobbyStatics& S() { return engine::App::Current().Statics<LobbyStatics>(); }

void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

// Uses CurrentOrNull, so callers may ask when no app is running and get null. S() goes through
// Current() and has no such null check.
LobbyMainPanel* LobbyMainPanel::Instance() {
    engine::App* app = engine::App::CurrentOrNull();
    return app ? app->Statics<LobbyStatics>().instance : nullptr;
}

// Bar targets in percent. A state without an entry leaves the bar where it stands, and 100 for
// JoiningLobby makes StepLoadingBar fill it at once.
std::map<net::ClientState, int> LobbyMainPanel::DefaultLoadingProgress() {
    using CS = net::ClientState;
    return {{CS::Created, 10},
            {CS::ConnectingToGameServer, 20},
            {CS::ConnectingToNameServer, 40},
            {CS::ConnectedToNameServer, 50},
            {CS::ConnectingToMasterServer, 60},
            {CS::ConnectedToMasterServer, 70},
            {CS::Authenticating, 80},
            {CS::JoiningLobby, 100}};
}

Localization& LobbyMainPanel::Words() const { return Translator ? *Translator : Localization::Default(); }

std::string LobbyMainPanel::Phrase(const std::string& name) const { return Words().Translate(name); }

PlayFabGateway* LobbyMainPanel::Gateway() const { return PlayFabGateway::Get(); }

LobbyMainPanel::Clock::time_point LobbyMainPanel::Now() const {
    // The server clock as the gateway keeps it: a device clock moved by hand lifts no penalty.
    if (PlayFabOperation* gw = PlayFabOperation::instance()) return gw->Now;
    // Without a gateway there is no server time, so the device clock is the fallback.
    return Clock::now();
}

// ---- panels and pop-ups ----

void LobbyMainPanel::AddPanel(engine::GameObject* panel) {
    // The key is the object's name at this moment, so a later rename would break the lookup. A
    // second panel with the same name replaces the first.
    if (panel) panels_[panel->name] = engine::Ref<engine::GameObject>(panel);
}

engine::GameObject* LobbyMainPanel::FindPanel(const std::string& name) const {
    auto it = panels_.find(name);
    return it == panels_.end() ? nullptr : it->second.get();
}

void LobbyMainPanel::RegisterOpener(const std::string& name, std::function<void()> opener) {
    openers_[name] = std::move(opener);
}

bool LobbyMainPanel::OpenPanel(const std::string& name) {
    auto it = openers_.find(name);
    // An opener registered as an empty function counts as missing; calling it would throw.
    if (it == openers_.end() || !it->second) {
        engine::Debug::LogWarning("No lobby panel named " + name);
        return false;
    }
    it->second();
    return true;
}

// Asking for the current panel returns before the trigger is stored, so a TriggerMenu set
// beforehand then stays for the next switch. An empty trigger argument uses whatever TriggerMenu
// holds.
void LobbyMainPanel::SetActivePanel(const std::string& panel, const std::string& trigger) {
    if (panel == CurrentPanel) return;
    if (!trigger.empty()) TriggerMenu = trigger;
    CurrentPanel = panel;
    // "None", or no animator, swaps the panels immediately. Otherwise only the animation is
    // triggered here, and the objects change when ActivatePanel runs.
    if (TriggerMenu == "None" || !MenuAnimator) ActivatePanel();
    else MenuAnimator->SetTrigger(TriggerMenu);
    // A preset direction serves one switch: after OnLeaveGameButtonClicked has used "Right", the
    // next switch slides "Left" again unless told otherwise.
    TriggerMenu = "Left";
}

// Exactly the panel named by CurrentPanel is shown. If that name was never added, every registered
// panel ends up hidden.
void LobbyMainPanel::ActivatePanel() {
    for (auto& [name, go] : panels_)
        if (go) go->SetActive(name == CurrentPanel);
}

// ---- lifecycle ----

void LobbyMainPanel::Awake() {
    S().instance = this;
    // A table filled in before Awake is kept; the defaults only stand in for an empty one.
    if (LoadingProgress.empty()) LoadingProgress = DefaultLoadingProgress();
    // Members do not follow a master's scene load while in the lobby.
    net::Client::Get().SetAutomaticallySyncScene(false);
    if (PlayFabOperation* gw = PlayFabOperation::instance()) gw->InGame = false;
    // References not set in the scene are null here, and AddPanel skips them.
    for (auto* go : {ErrorPanel.get(), RoomListPanel.get(), InsideRoomPanel.get(), ShelemCreateRoomPanel.get(),
                     HokmCreateRoomPanel.get()})
        AddPanel(go);
}

void LobbyMainPanel::OnEnable() {
    if (PlayFabGateway* gw = Gateway()) {
        // The handlers hold a Ref instead of a raw pointer, so an event raised after this panel is
        // destroyed does nothing.
        engine::Ref<LobbyMainPanel> self(this);
        gatewayHandlers_.push_back(gw->ShowMessage.Add([self](const std::string& m, bool ok) {
            if (self) self->ShowMessage(m, ok);
        }));
        gatewayHandlers_.push_back(gw->ShowPanel.Add([self](const std::string& m) {
            if (self) self->ShowErrorPanel(m);
        }));
    }
    Subscribe();
}

void LobbyMainPanel::OnDisable() {
    if (PlayFabGateway* gw = Gateway()) {
        // Ids are unique per event, so removing from both leaves the other's handlers alone.
        for (auto id : gatewayHandlers_) {
            gw->ShowMessage.Remove(id);
            gw->ShowPanel.Remove(id);
        }
    }
    gatewayHandlers_.clear();
    // Removes by owner, which is why Subscribe passes this with each callback and remote call.
    net::Client::For(gameObject()->app()).RemoveCallbacks(this);
    // Lets the next OnEnable subscribe again; otherwise a panel hidden and shown again would hear
    // nothing from the network.
    subscribed_ = false;
}

void LobbyMainPanel::OnDestroy() {
    // S() resolves through the current app, so this object's own app is made current before its
    // statics are touched.
    engine::App::Scope scope(gameObject()->app());
    // A newer lobby panel may already have registered itself; clearing without this check would
    // wipe its entry.
    if (S().instance == this) S().instance = nullptr;
    net::Client::For(gameObject()->app()).RemoveCallbacks(this);
}

void LobbyMainPanel::Subscribe() {
    // A second subscription would run each handler twice for one event.
    if (subscribed_) return;
    subscribed_ = true;
    net::Client& c = net::Client::For(gameObject()->app());
    engine::Ref<LobbyMainPanel> self(this);
    // Turns a member function into a callback with any argument list that first checks the panel
    // still exists. New events should be added through it.
    auto guard = [self](auto fn) {
        return [self, fn](auto&&... args) {
            if (LobbyMainPanel* p = self.get()) (p->*fn)(std::forward<decltype(args)>(args)...);
        };
    };
    c.OnConnected.Add([] { engine::Debug::Log("Connected to the networking service"); }, this);
    c.OnConnectedToMaster.Add(guard(&LobbyMainPanel::OnConnectedToMaster), this);
    c.OnJoinedLobby.Add(guard(&LobbyMainPanel::OnJoinedLobby), this);
    c.OnLeftLobby.Add(guard(&LobbyMainPanel::OnLeftLobby), this);
    c.OnDisconnected.Add(guard(&LobbyMainPanel::OnDisconnected), this);
    c.OnRoomListUpdate.Add(guard(&LobbyMainPanel::OnRoomListUpdate), this);
    c.OnLobbyStatisticsUpdate.Add(guard(&LobbyMainPanel::OnLobbyStatisticsUpdate), this);
    c.OnCreateRoomFailed.Add(guard(&LobbyMainPanel::OnCreateRoomFailed), this);
    c.OnJoinRoomFailed.Add(guard(&LobbyMainPanel::OnJoinRoomFailed), this);
    c.OnLeftRoom.Add(guard(&LobbyMainPanel::OnLeftRoom), this);
    // The event goes to OnJoinedTable, not directly to OnJoinedRoom, so a table joined on stale
    // facts can be refused first.
    c.OnJoinedRoom.Add(guard(&LobbyMainPanel::OnJoinedTable), this);
    c.OnPlayerEnteredRoom.Add(guard(&LobbyMainPanel::OnPlayerEnteredRoom), this);
    c.OnPlayerLeftRoom.Add(guard(&LobbyMainPanel::OnPlayerLeftRoom), this);
    c.OnPlayerPropertiesUpdate.Add(guard(&LobbyMainPanel::OnPlayerPropertiesUpdate), this);
    c.OnMasterClientSwitched.Add(guard(&LobbyMainPanel::OnMasterClientSwitched), this);
    c.RegisterRpc<int, bool>(
        "GameHasStarted",
        [self](const net::RpcCall& call, int coin, bool spectate) {
            if (self) self->GameHasStarted(call, coin, spectate);
        },
        this);
    c.RegisterRpc<int>(
        "KickUserRPC",
        [self](const net::RpcCall& call, int actor) {
            if (self) self->KickUserRPC(call, actor);
        },
        this);
}

void LobbyMainPanel::Start() {
    engine::App& app = gameObject()->app();
    PlayFabGateway* gw = Gateway();
    // Whether the season closes is known once the board has told its reset time; trophies wait
    // for that answer instead of being held back as if the season were over.
    if (gw && gw->NextReset) gw->UpdateLeaderBoards();
    else if (gw) StartCoroutine(SendTrophiesOnceTheSeasonIsKnown());
    app.time().keepAwake = true;
    app.time().targetFrameRate = 60;
    // A ready backend session, as when returning from a table, goes straight to the network login.
    // Otherwise the backend login starts only once a valid language is chosen, and with no gateway
    // neither happens.
    if (gw && gw->Ready) LoginToPhoton();
    else if (gw && Utils::HaveValidLanguage()) gw->LoginPlayFab();

    PenaltyTime = LeaverPenalty::Load(Now());
    UpdateMyProfilePic();
    ResetLoadingBar();
}

void LobbyMainPanel::Update() {
    if (engine::Input::GetKeyDown(engine::Key::Escape)) {
        if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Close");
        // The Ref is tested before its name is read, since a game's creation panel may be absent.
        // Escape then goes back from a creation panel, leaves a table, or asks before quitting, in
        // that order.
        const bool creating = (ShelemCreateRoomPanel && CurrentPanel == ShelemCreateRoomPanel->name) ||
                              (HokmCreateRoomPanel && CurrentPanel == HokmCreateRoomPanel->name);
        if (creating) OnBackButtonClicked();
        else if (InsideRoomPanel && CurrentPanel == InsideRoomPanel->name) OnLeaveGameButtonClicked();
        else if (QuitConfirmation)
            QuitConfirmation->Ask(Phrase("Exit"), Phrase("QuitGame"),
                                  [] { engine::App::Current().Quit(); });
    }
    StepLoadingBar();
}

// ---- connection bar ----

void LobbyMainPanel::ResetLoadingBar() {
    Loading = true;
    if (LoadingBar) {
        LoadingBar->SetValue(0);
        LoadingBar->gameObject()->SetActive(true);
    }
}

// Called each frame. The bar covers 4% of the remaining gap per call: from 0 towards 50 it goes to
// 2, then to 3.92, slowing as it nears the target. The speed therefore follows the frame rate.
void LobbyMainPanel::StepLoadingBar() {
    const net::ClientState state = net::Client::Get().State();
    if (Loading && LoadingText) LoadingText->text = Words().Translate(state);
    if (!LoadingBar) return;
    auto it = LoadingProgress.find(state);
    if (it == LoadingProgress.end()) return;
    const float target = static_cast<float>(it->second);
    const float value = LoadingBar->currentValue();
    // Also covers targets below the present value, so the bar never runs backwards: at 70 with a
    // target of 20 the difference is -50 and nothing moves.
    if (target - value <= 1) return;
    if (it->second >= 100) LoadingBar->SetValue(100);
    else LoadingBar->SetValue(std::min(target, value + (target - value) / 100 * 4));
}

// Puts the intro screen back for a new attempt. Without its animator nothing is reset, the bar
// included.
void LobbyMainPanel::IntroReset() {
    if (!LoadingImageAnimator) return;
    TriggerMenu = "None";
    // Clears a fade still pending, so it cannot fire after the reset and hide the intro again.
    // OnJoinedLobby does the reverse.
    LoadingImageAnimator->ResetTrigger("fade");
    LoadingImageAnimator->SetTrigger("Reset");
    ResetLoadingBar();
}

// ---- connection ----

void LobbyMainPanel::JoinLobby() {
    net::Client& c = net::Client::Get();
    // Both a finished and a running join count, so repeated calls send one request.
    if (c.InLobby() || c.State() == net::ClientState::JoiningLobby) return;
    c.JoinLobby();
}

void LobbyMainPanel::LoginToPhoton() {
    engine::Debug::Log("Signing in to the networking service");
    if (UserManager) UserManager->LoginIntoPhotonNetwork();
    else engine::Debug::LogError("The lobby has no account screens to sign in to the networking service with");
}

// With Reconnect false, OnDisconnected still empties the room lists and reports a missing internet
// connection, but starts no login. The flag returns to true on the next master connection or in
// RetryConnection.
void LobbyMainPanel::DisconnectNoReconnect() {
    Reconnect = false;
    net::Client::Get().Disconnect();
}

// Leaves Reconnect alone, so the drop takes the normal retry path.
void LobbyMainPanel::SimulateDisconnect() { net::Client::Get().Disconnect(); }

void LobbyMainPanel::OnConnectedToMaster() {
    engine::Debug::Log("Connected to the master server");
    // Reaching the master server renews the quick retries. NumberOfRegions is left as it is, so
    // the second round of retries is not renewed here.
    NumDisconnect = 0;
    Reconnect = true;
    if (RoomToJoin.empty()) JoinLobby();
    else net::Client::Get().JoinRoom(RoomToJoin);
    // The wish is good for one connection; kept, it would send the player to the same room after
    // every reconnect.
    RoomToJoin.clear();
}

void LobbyMainPanel::OnJoinedLobby() {
    net::Client& c = net::Client::Get();
    engine::Debug::Log("Joined the lobby: region " + c.CloudRegion() + ", app version " + c.AppVersion() + ", user " +
                       c.UserId());
    if (UserName) UserName->text = c.NickName();
    // "None" shows the list without a slide, as it appears from behind the fading intro.
    if (RoomListPanel) SetActivePanel(RoomListPanel->name, "None");
    SetShown(LoadingBarLoop, false);
    ActivateMainMenuButtons();
    ActivateElements(true);

    Loading = false;
    if (LoadingBar) LoadingBar->gameObject()->SetActive(false);
    if (LoadingImageAnimator) {
        LoadingImageAnimator->ResetTrigger("Reset");
        LoadingImageAnimator->SetTrigger("fade");
    }
    // A stored room name means there is a table to offer for rejoining.
    SetShown(RejoinButton, gameObject()->app().prefs().HasKey(Keys::RoomName));

    // "PlayerID" is not ours to publish: the service sets it from the backend session.
    net::Hashtable props{{PhotonVar::POSITION, net::Value()}, {PhotonVar::RESERVE, net::Value()}};
    if (PlayFabOperation* gw = PlayFabOperation::instance()) {
        props[PhotonVar::PlayerLevel] = gw->GetLevel();
        props[PhotonVar::VIP] = gw->VipStatus();
    }
    // The empty position and reserve values overwrite a seat left over from an earlier table, so
    // the player enters the next one unseated.
    c.SetLocalPlayerProperties(props);

    if (auto* hub = social::RizaDuzi::Instance()) {
        hub->CheckInviteBuffer();
        hub->JoinGroupChannelIfNecessary();
    }
    for (auto& arrow : ChairArrowImage) {
        if (!arrow) continue;
        // The lobby is joined many times in one scene; without stopping the old tween, several
        // would pull at the same arrow.
        ui::Tweener::Kill(arrow.get());
        const engine::Vec3 p = arrow->transform().localPosition();
        arrow->transform().SetLocalPosition({p.x, 4, p.z});
        // The arrow starts at height 4 and swings to -4 and back; -1 loops means without end.
        ui::Tweener::MoveLocal(arrow.get(), {p.x, -4, p.z}, 1)
            .SetEase(ui::EaseType::InOut)
            .SetLoops(-1, ui::LoopType::PingPong);
    }
    // Raised last, so listeners find the menu, the panel and the player properties already set.
    LobbyJoined.Raise();
}

void LobbyMainPanel::OnLeftLobby() {
    engine::Debug::Log("Left the lobby");
    net::Client::Get().SetAutomaticallySyncScene(false);
    ClearRoomList();
    LobbyRooms.Clear();
    // The flag asks for one rejoin and is cleared either way, so a later deliberate leave is not
    // undone.
    if (AutoRejoinLobby) JoinLobby();
    AutoRejoinLobby = false;
}

void LobbyMainPanel::OnDisconnected(net::DisconnectCause cause) {
    engine::Debug::Log(TextFormat::Format("Reason: {0}", {net::ToString(cause)}));
    ClearRoomList();
    LobbyRooms.Clear();
    // Tested before Reconnect, so being offline is reported even after a deliberate disconnect.
    if (!Utils::CanConnectToInternet()) {
        // Offline: the error panel offers the single-player tables; nothing is retried.
        ShowError(Words().Translate(TranslateKey::ErrorOffline));
        return;
    }
    if (!Reconnect) return;
    using DC = net::DisconnectCause;
    // The three causes handled from here on would meet the same answer on another attempt, so they
    // end with a message and do not count as retries.
    if (cause == DC::InvalidRegion) {
        if (ErrorDialog) ErrorDialog->Show("", Words().Translate(TranslateKey::ErrorGeneric));
        if (UserManager) UserManager->SendAdminEmail("Invalid region", "The networking service reported an invalid region");
        return;
    }
    if (cause == DC::MaxUsersReached) {
        if (ErrorDialog) ErrorDialog->Show("", Words().Translate(TranslateKey::ErrorServerFull));
        if (UserManager) UserManager->SendAdminEmail("Maximum CCU has Reached", "Maximum CCU has Reached");
        return;
    }
    if (cause == DC::InvalidAuthentication) {
        if (ErrorDialog) ErrorDialog->Show("", Words().Translate(TranslateKey::ErrorGeneric));
        return;
    }
    // Starting from NumDisconnect 1 and NumberOfRegions 0, drops one and two reset the intro and
    // log in again, drops three to seven only log in, and the eighth shows the maintenance error.
    // After a master connection NumDisconnect starts at 0, which allows one more quick retry.
    ++NumDisconnect;
    if (NumDisconnect >= 2 && LoadingBar) LoadingBar->gameObject()->SetActive(false);
    if (NumDisconnect < 4) {
        net::Client::Get().SetAutomaticallySyncScene(false);
        IntroReset();
        LoginToPhoton();
        return;
    }
    ++NumberOfRegions;
    if (NumberOfRegions < 6) {
        net::Client::Get().SetAutomaticallySyncScene(false);
        LoginToPhoton();
        return;
    }
    ShowError(Words().Translate(TranslateKey::ErrorMaintainance));
}

void LobbyMainPanel::OnLobbyStatisticsUpdate(const net::LobbyStatistics& stats) {
    // A count of 1 can be just this player, so the display appears from 2 upwards.
    SetShown(PlayersOnlineObject, stats.CountOfPlayers > 1);
    if (PlayersOnline)
        PlayersOnline->text =
            TextFormat::Format(Words().Translate(TranslateKey::OnlinePlayers), {std::to_string(stats.CountOfPlayers)});
}

// The list holds changes, not the whole lobby: rooms not mentioned stay in LobbyRooms. Removal is
// handled before the game filter, and UpdateRoomList receives the unfiltered changes.
void LobbyMainPanel::OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) {
    for (const net::RoomInfo& info : rooms) {
        if (info.RemovedFromList || !info.IsVisible) {
            LobbyRooms.Remove(info.Name);
            continue;
        }
        if (!Utils::IsThisRoomInMyGame(info.Name)) continue;
        LobbyRooms.Set(info.Name, info);
    }
    UpdateRoomList(rooms);
    DisplayRooms();
}

// ---- messages ----

void LobbyMainPanel::ShowMessage(const std::string& message, bool success) {
    const engine::Ref<ui::NotificationDialog>& d = success ? MessageDialog : ErrorDialog;
    if (d) d->Show("", message);
}

void LobbyMainPanel::ShowErrorPanel(const std::string& message) { ShowError(message); }

void LobbyMainPanel::ShowError(const std::string& message) {
    // Errors appear at once, without waiting for a menu animation.
    TriggerMenu = "None";
    if (ErrorText) ErrorText->text = message;
    if (ErrorPanel) {
        // Shown again even when it is the current panel.
        if (CurrentPanel == ErrorPanel->name) ActivatePanel();
        else SetActivePanel(ErrorPanel->name);
    }
}

// The penalty ends at the exact moment of PenaltyTime. Its default is the clock's epoch, so no
// penalty applies before Start has loaded the stored one.
bool LobbyMainPanel::PenaltyActive() const { return Now() < PenaltyTime; }

void LobbyMainPanel::ShowLeaverPenaltyMessage() {
    const std::string text = TextFormat::Format(Phrase("LeaverPenalty"), {LeaverPenalty::Remaining(PenaltyTime, Now())});
    if (ErrorDialog) ErrorDialog->Show("", text);
}

void LobbyMainPanel::ActivateMainMenuButtons() {
    for (auto& go : MainMenuButtons) SetShown(go, true);
    // Leaderboards open at level 5; without a gateway the level is unknown and they stay hidden.
    const bool boards = PlayFabOperation::instance() && PlayFabOperation::instance()->GetLevel() > 4;
    for (auto& go : LeaderBoardObjects) SetShown(go, boards);
}

void LobbyMainPanel::DeactivateMainMenuButtons() {
    for (auto& go : MainMenuButtons) SetShown(go, false);
}

// The chat panel is only ever closed here: turning the elements on does not reopen it.
void LobbyMainPanel::ActivateElements(bool status) {
    SetShown(DailyRewardsObject, status);
    SetShown(TopPanel, status);
    SetShown(BottomPanel, status);
    if (!status) SetShown(ChatPanel, false);
}

void LobbyMainPanel::OnBackButtonClicked() {
    SetShown(ShelemCreateRoomPanel, false);
    SetShown(HokmCreateRoomPanel, false);
    if (RoomListPanel) {
        // Sets the name directly instead of calling SetActivePanel, which would return early when
        // the list is already current and leave a panel on top of it.
        CurrentPanel = RoomListPanel->name;
        // Back from any panel over the list: the single-player panels too.
        ActivatePanel();
    }
    ActivateMainMenuButtons();
}

void LobbyMainPanel::OnLeaveGameButtonClicked() {
    net::Client& c = net::Client::Get();
    // After the first press CurrentPanel is normally the room list, so a second press does not ask
    // to leave again.
    if (InsideRoomPanel && CurrentPanel == InsideRoomPanel->name && c.InRoom()) {
        TriggerMenu = "Right";
        if (RoomListPanel) SetActivePanel(RoomListPanel->name);
        // The loop stays visible until OnJoinedLobby hides it.
        if (FriendlyTable) SetShown(LoadingBarLoop, true);
        // The table's countdown goes with the player, before the leave is even confirmed.
        proCountdown_.Stop();
        c.LeaveRoom();
    }
    RunIfRegistered("CloseFriendPanel");
}

void LobbyMainPanel::OnRoomListButtonClicked() {
    engine::Debug::LogError("OnRoomListButtonClicked");
    if (!net::Client::Get().InLobby()) JoinLobby();
    if (RoomListPanel) SetActivePanel(RoomListPanel->name);
}

void LobbyMainPanel::UpdateMyProfilePic() { RunIfRegistered("UpdateMyProfilePic"); }

// The quiet counterpart of OpenPanel: a missing step is normal here and logs no warning.
void LobbyMainPanel::RunIfRegistered(const std::string& name) {
    auto it = openers_.find(name);
    if (it != openers_.end() && it->second) it->second();
}

void LobbyMainPanel::RetryConnection() {
    // Restores both retry counters to their values at scene start, giving the user's retry the
    // full series of attempts.
    NumDisconnect = 1;
    NumberOfRegions = 0;
    Reconnect = true;
    IntroReset();
    if (RoomListPanel) SetActivePanel(RoomListPanel->name, "None");
    LoginToPhoton();
}

void LobbyMainPanel::PlaySinglePlayer() {
    // One fee per table, however often the button is pressed before the table loads.
    if (soloStarting_) return;
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    // Offline (never signed in) the table against the bots plays without a fee.
    PlayFabGateway* g = Gateway();
    const bool signedIn = g && g->Ready;
    // Without a coin check installed, the player counts as having enough.
    if (signedIn && HasEnoughCoinForGame && !HasEnoughCoinForGame()) {
        SetShown(GoToCoinConfirmation, true);
        return;
    }
    // Set only after the checks have passed, so a refused press can be tried again, and before the
    // charge, so a second press cannot pay twice.
    soloStarting_ = true;
    if (signedIn) {
        // The wallet view or the gateway takes the fee, never both.
        if (UseCoin) UseCoin(Utils::GameCoin());
        else g->AddCoin(-Utils::GameCoin());
    }
    if (g) g->ResetTrophyAndXP();
    // The game's name completes the scene name, so "Hokm" loads "SinglePlayerHokm".
    const std::string scene = "SinglePlayer" + Utils::GetCurrentGame();
    if (LevelLoader* loader = LevelLoader::main()) loader->LoadSinglePlayer(scene);
    else gameObject()->app().LoadScene(scene);
}

// Needs a panel added under that name, such as "HokmSoloRoom"; otherwise the switch hides the
// others and shows nothing.
void LobbyMainPanel::OpenSoloRoom() { SetActivePanel(Utils::GetCurrentGame() + "SoloRoom", "None"); }
