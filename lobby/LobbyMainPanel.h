#pragma once
// The controller of the "Lobby" scene: the connection to the networking service with its
// progress bar and its handling of lost connections, the lobby of the running game, the switch
// between the lobby's panels, the leaver penalty and the online-player count
// (LobbyMainPanel.cpp); table creation and matchmaking (LobbyMainPanelTables.cpp).
//
// Panels are objects registered by name (AddPanel); one is shown at a time through
// SetActivePanel. Pop-ups that later screens add (store, profile, friends...) are opened by name
// through OpenPanel, which runs the opener registered for that name.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/util/IndexedDictionary.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/net/Hashtable.h"
#include "platform/net/Player.h"
#include "platform/net/RpcCall.h"
#include "platform/net/ClientState.h"
#include "platform/net/DisconnectCause.h"
#include "platform/net/RoomInfo.h"
#include "platform/net/RoomOptions.h"

class Authentication;
class Localization;
class PlayerListEntry;
class RoomListEntry;
class PlayFabGateway;
namespace engine {
class GameObject;
}
namespace ui {
class Animator;
class Button;
class Image;
class ConfirmDialog;
class NotificationDialog;
class ProgressBar;
class Slider;
class Text;
class HorizontalSelector;
}  // namespace ui
namespace net {
struct LobbyStatistics;
}

class LobbyMainPanel : public engine::Component {
public:
    using Clock = std::chrono::system_clock;

    // The current app's lobby controller, null outside the lobby.
    static LobbyMainPanel* Instance();

    // ---- scene references ----
    Localization* Translator = nullptr;  // null: the app's translation asset
    Authentication* UserManager = nullptr;
    engine::Ref<ui::NotificationDialog> ErrorDialog, MessageDialog;
    engine::Ref<ui::Animator> MenuAnimator;          // "Left", "Right"
    engine::Ref<ui::Animator> LoadingImageAnimator;  // "fade", "Reset"
    std::map<net::ClientState, int> LoadingProgress;
    engine::Ref<ui::Text> LoadingText;
    engine::Ref<ui::ProgressBar> LoadingBar;
    engine::Ref<engine::GameObject> LoadingBarLoop;
    bool Loading = false;
    engine::Ref<engine::GameObject> ErrorPanel;
    engine::Ref<ui::Text> ErrorText;
    engine::Ref<ui::ConfirmDialog> QuitConfirmation;
    engine::Ref<engine::GameObject> TopPanel, BottomPanel, DailyRewardsObject, ChatPanel;
    std::vector<engine::Ref<engine::GameObject>> MainMenuButtons;
    std::vector<engine::Ref<engine::GameObject>> LeaderBoardObjects;
    engine::Ref<engine::GameObject> ShelemCreateRoomPanel, HokmCreateRoomPanel;
    engine::Ref<engine::GameObject> RoomListPanel, InsideRoomPanel;
    engine::Ref<ui::Text> UserName;
    engine::Ref<ui::Text> PlayersOnline;
    engine::Ref<engine::GameObject> PlayersOnlineObject;
    engine::Ref<engine::GameObject> RejoinButton;
    std::array<engine::Ref<engine::GameObject>, 4> ChairArrowImage{};
    engine::Ref<ui::Text> RoomNameText;

    // ---- connection and panels ----
    std::string CurrentPanel;
    std::string TriggerMenu = "None";
    bool AutoRejoinLobby = false;
    bool Reconnect = true;
    int NumDisconnect = 1;
    int NumberOfRegions = 0;
    Clock::time_point PenaltyTime{};
    std::string RoomToJoin;

    // ---- table settings (the next created room's) ----
    GameType RoomGameType = GameType::Normal;
    std::uint8_t TimeOut = 1;
    std::uint8_t EndScoreIndex = 2;
    std::uint8_t RoomLevel = 0;
    std::uint8_t ScoreType = 1;
    bool AllowSpectate = true;
    bool FriendlyTable = true;
    bool PrivateTable = false;
    bool ChatStatus = true;
    bool OpenTable = true;
    bool ProTable() const { return !FriendlyTable; }

    // Creation-panel references.
    engine::Ref<engine::GameObject> ProTableSettings, FriendlyTableSettings;
    engine::Ref<ui::Slider> LevelSelector;
    engine::Ref<ui::HorizontalSelector> ScoreSelector;
    std::vector<engine::Ref<ui::Text>> ButtonCreateText;
    engine::Ref<engine::GameObject> ProTableInfo, FriendlyTableInfo, PrivateTableInfo;
    engine::Ref<engine::GameObject> GoToCoinConfirmation;

    // Rooms the table list accepts (the table list fills it; see ShowAllRooms), and every room of
    // the lobby as the room-list deltas tell it, in the order they first arrived. Matchmaking walks
    // the latter, so it finds pro tables whatever the table list shows.
    IndexedDictionary<std::string, net::RoomInfo> CachedRoomList;
    IndexedDictionary<std::string, net::RoomInfo> LobbyRooms;
    // The table list shows pro tables too.
    bool ShowAllRooms = false;

    // ---- table list (LobbyMainPanelTables.cpp) ----
    // Rows by room name, the container they go in, and what makes a new row under a parent.
    std::map<std::string, engine::Ref<RoomListEntry>> TableListEntries;
    engine::Ref<engine::GameObject> RoomListContent;
    std::function<RoomListEntry*(engine::GameObject* parent)> RoomListEntryPrefab;
    // The coming join is a rejoin or a watch: it goes straight to the game scene.
    bool IsItReJoin = false;
    // The room a join or a switch asked for, read again once inside; the room a join is on its way to.
    std::string JoinToCheck, RoomJoining;
    void OnJoinButtonClicked(const std::string& room, int level);
    void OnSpectateButtonClicked(const std::string& room);
    void OnReJoinRoomClicked();
    void SwitchRoom(const std::string& room);
    void UpdateRoomList(const std::vector<net::RoomInfo>& list);
    void DisplayRooms();
    bool IsRoomEligibleToShow(const net::RoomInfo& room) const;
    // Why the player may not take a seat at a table with these properties (a translated text),
    // empty when nothing stands against it. The level needed is the room's own, whatever the
    // caller was told.
    std::string JoinRefusal(const std::string& room, const net::Hashtable& props) const;
    // Every row destroyed, the cache emptied (leaving the lobby).
    void ClearRoomList();

    // ---- extension points for the panels of later screens ----
    // A panel that SetActivePanel switches to by its object name.
    void AddPanel(engine::GameObject* panel);
    engine::GameObject* FindPanel(const std::string& name) const;
    // A pop-up opened by name; OpenPanel is false when nothing is registered under it.
    void RegisterOpener(const std::string& name, std::function<void()> opener);
    bool OpenPanel(const std::string& name);
    // Runs after the lobby has been joined (a later screen refreshes itself there).
    engine::Event<> LobbyJoined;

    // The coins check of the creation panel; none: enough coins.
    std::function<bool()> HasEnoughCoinForGame;
    // Charges coins outside a game (the wallet view); none: the gateway alone.
    std::function<void(int)> UseCoin;

    // ---- operations ----
    void SetActivePanel(const std::string& panel, const std::string& trigger = "");
    void ActivatePanel();
    void JoinLobby();
    void LoginToPhoton();
    void DisconnectNoReconnect();
    void SimulateDisconnect();
    void ShowMessage(const std::string& message, bool success);
    void ShowErrorPanel(const std::string& message);
    void ShowLeaverPenaltyMessage();
    bool PenaltyActive() const;
    void ActivateMainMenuButtons();
    void DeactivateMainMenuButtons();
    void ActivateElements(bool status);
    void OnBackButtonClicked();
    void OnLeaveGameButtonClicked();
    void OnRoomListButtonClicked();
    void UpdateMyProfilePic();
    // The error panel's retry: a new connection as at scene start.
    void RetryConnection();
    // The single-player table of the running game, unless the leaver penalty runs.
    void PlaySinglePlayer();
    // The running game's single-player panel ("ShelemSoloRoom", "HokmSoloRoom").
    void OpenSoloRoom();

    // ---- table creation and matchmaking ----
    void CreateFriendlyMatch();
    void CreatePrivateMatch();
    void CreateProMatch();
    void OnHelpButtonClicked();
    void OnCreateRoomButtonClicked();
    void OnCreateRoomButtonClickedFriendly();
    void OnCreateRoomButtonClickedPro();
    void CreateRoom();
    // The first room of the lobby a pro search may join; empty when none.
    std::string FindProRoom() const;
    bool CheckIfRoomExists(const std::string& name) const;
    // The custom properties and options of the room CreateRoom asks for.
    net::RoomOptions MakeRoomOptions();
    std::string NewRoomName();
    // Settings handlers of the creation panels.
    void OnEndScoreChange(int index);
    void OnGameSpeedChange(int index);
    void OnGameScoreTypeChange(int index);
    void OnMinimumLevelChange(float value);
    void OnTableStatusChange(bool value);
    void OnChatStatusChange(bool value);
    void OnSpectateToggleClicked(bool value);
    void OnGameModeChange(int value);

    // ---- table view: members, chairs, readiness, the start and the kick (LobbyMainPanelRoom.cpp;
    // the panel is built by LobbyTableView) ----
    engine::Ref<engine::GameObject> FriendlyTableObjects, ProTableObjects;
    engine::Ref<engine::GameObject> PlayerList;  // where the member entries go
    std::function<PlayerListEntry*(engine::GameObject* parent)> PlayerListEntryPrefab;
    std::map<int, engine::Ref<PlayerListEntry>> PlayerListEntries;
    std::array<engine::Ref<ui::Image>, 4> ChairPicturesImage{};
    std::array<engine::Ref<ui::Text>, 4> ChairNames{};
    std::array<engine::Ref<engine::GameObject>, 4> ChairsReady{};
    engine::Ref<engine::GameObject> ChairsObject, ChairsButtons;
    engine::Ref<ui::Button> PlayerReadyButton, StandButton, LeaveButton, StartGameButton, CancelButton;
    engine::Ref<ui::Image> StartButton;
    engine::RoutineHandle FlashCoRoutine;
    engine::Ref<ui::Text> PlayerCount, CountDown;
    engine::Ref<ui::Slider> ProTableSlider;
    bool isPlayerReady = false;
    bool IAmSeated = false;
    bool AllowGameStart = false;
    static constexpr int ProWaitMin = 90, ProWaitMax = 110;  // whole seconds, the upper one excluded
    // Rooms this app was kicked from, for the rest of the run.
    static std::vector<std::string>& ForbiddenList();

    void OnPositionClick(int pos);
    void OnStandClick();
    void OnReadyClick();
    void OnStartGameButtonClicked();
    void KickUser(int actorNumber);
    // The remote calls of the table; honoured only from the room's master.
    void GameHasStarted(const net::RpcCall& call, int gameCoin, bool allowSpectator);
    void KickUserRPC(const net::RpcCall& call, int actorNumber);
    void LocalPlayerPropertiesUpdated();
    // The master loads the game scene for the room: 3.5 s later, or at once on a rejoin.
    void LoadGame(bool rejoin);
    bool CheckPlayersReady() const;
    void SetActiveStartButton(bool status);
    void SitOnChair(const net::Player& player, int pos);
    void SetPlayerReady(int pos, bool ready);
    void ResetChairs();
    void RefreshInsideProRoom();
    void UpdatePositions();
    void UpdateKickButtons();
    // The single-player panel of the running game, unless the penalty runs or coins are short;
    // its play button.
    void OnSoloClick();
    void StartSoloPlay();
    // The pro countdown of the room the player is in runs (for tests).
    bool ProCountdownRunning() const { return proCountdown_.Running(); }

    // ---- lifecycle ----
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The text of the current client state, the bar's value: for tests.
    static std::map<net::ClientState, int> DefaultLoadingProgress();

private:
    Localization& Words() const;
    std::string Phrase(const std::string& name) const;
    void Subscribe();
    void OnConnectedToMaster();
    void OnJoinedLobby();
    void OnLeftLobby();
    void OnDisconnected(net::DisconnectCause cause);
    void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms);
    void OnLobbyStatisticsUpdate(const net::LobbyStatistics& stats);
    void OnCreateRoomFailed(int code, const std::string& message);
    void OnJoinRoomFailed(int code, const std::string& message);
    // table list: refuses a table joined on stale facts, then the room join of the table view.
    void OnJoinedTable();
    void OnLeftRoom();
    void OnJoinedRoom();
    void OnPlayerEnteredRoom(const net::Player& player);
    void OnPlayerLeftRoom(const net::Player& player);
    void OnPlayerPropertiesUpdate(const net::Player& player, const net::Hashtable& changes);
    void OnMasterClientSwitched(const net::Player& master);
    engine::Routine ProCountdown(std::string room, std::uint64_t join);
    engine::Routine FlashStartButton();
    void MakeEntry(const net::Player& player);
    // Not during the leaver penalty, nor short of the fee (the coin offer opens then).
    bool SoloAllowed();
    void ClearPlayerList();
    std::string GameScene() const;
    void ResetLoadingBar();
    void IntroReset();
    void StepLoadingBar();
    void ShowError(const std::string& message);
    // Steps that a later screen supplies ("CloseFriendPanel", "UpdateMyProfilePic"); quiet when none.
    void RunIfRegistered(const std::string& name);
    void OpenCreatePanel(const std::string& buttonPhrase);
    void ShowCreatePanel();
    Clock::time_point Now() const;
    PlayFabGateway* Gateway() const;

    std::map<std::string, engine::Ref<engine::GameObject>> panels_;
    std::map<std::string, std::function<void()>> openers_;
    std::vector<std::uint64_t> gatewayHandlers_;
    bool subscribed_ = false;
    // A single-player table is on its way: its fee was taken.
    bool soloStarting_ = false;
    std::uint64_t joins_ = 0;  // rooms joined by this lobby, so a countdown knows its own join
    engine::RoutineHandle proCountdown_;
};
