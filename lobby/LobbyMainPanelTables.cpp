// LobbyMainPanel: table creation and matchmaking.
#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Hint.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/Localization.h"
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

void ErrorIn(const engine::Ref<ui::NotificationDialog>& dialog, const std::string& text) {
    if (dialog) dialog->Show("", text);
}
}  // namespace

void LobbyMainPanel::CreateFriendlyMatch() {
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    FriendlyTable = true;
    PrivateTable = false;
    OpenCreatePanel("RoomCreate");
}

void LobbyMainPanel::CreatePrivateMatch() {
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!gw || !gw->VipStatus()) {
        ErrorIn(ErrorDialog, Phrase("PrivateTableVipRequired"));
        return;
    }
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    FriendlyTable = true;
    PrivateTable = true;
    OpenCreatePanel("RoomCreate");
}

void LobbyMainPanel::CreateProMatch() {
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    PlayFabOperation* gw = PlayFabOperation::instance();
    if (!gw || gw->GetLevel() <= 4) {
        ErrorIn(ErrorDialog, TextFormat::Format(Phrase("ProMatchLevel"), {"5"}));
        return;
    }
    FriendlyTable = false;
    PrivateTable = false;
    if (LevelSelector) RoomLevel = static_cast<std::uint8_t>(std::clamp(LevelSelector->value(), 0.0f, 255.0f));
    OpenCreatePanel("Search");
}

void LobbyMainPanel::OpenCreatePanel(const std::string& buttonPhrase) {
    SetShown(ProTableInfo, false);
    SetShown(FriendlyTableInfo, false);
    SetShown(PrivateTableInfo, false);
    SetShown(ProTableSettings, ProTable());
    SetShown(FriendlyTableSettings, FriendlyTable);
    for (auto& t : ButtonCreateText)
        if (t) t->text = Phrase(buttonPhrase);
    ShowCreatePanel();
    const char* hint = PrivateTable ? Hint::PrivateTable : FriendlyTable ? Hint::FriendlyTable : Hint::ProTable;
    auto& prefs = gameObject()->app().prefs();
    if (!prefs.HasKey(hint)) {
        prefs.SetString(hint, "Done");
        OnHelpButtonClicked();
    }
}

void LobbyMainPanel::ShowCreatePanel() {
    if (HasEnoughCoinForGame && !HasEnoughCoinForGame()) {
        SetShown(GoToCoinConfirmation, true);
        return;
    }
    const engine::Ref<engine::GameObject>& panel = Utils::IsItShelem() ? ShelemCreateRoomPanel : HokmCreateRoomPanel;
    if (!panel) return;
    // At once, without the slide: the table list goes while the settings are chosen.
    CurrentPanel = panel->name;
    ActivatePanel();
}

void LobbyMainPanel::OnHelpButtonClicked() {
    SetShown(PrivateTable ? PrivateTableInfo : FriendlyTable ? FriendlyTableInfo : ProTableInfo, true);
}

void LobbyMainPanel::OnCreateRoomButtonClicked() {
    if (FriendlyTable) OnCreateRoomButtonClickedFriendly();
    else OnCreateRoomButtonClickedPro();
}

void LobbyMainPanel::OnCreateRoomButtonClickedFriendly() {
    PlayFabOperation* gw = PlayFabOperation::instance();
    const int level = gw ? gw->GetLevel() : 0;
    if (level < RoomLevel) {
        ErrorIn(ErrorDialog, Words().Translate(TranslateKey::ErrorCreateHigherLevel));
        return;
    }
    if (EndScoreIndex == 3 && !(gw && gw->VipStatus())) {
        ErrorIn(ErrorDialog, Phrase("LongGameVipRequired"));
        return;
    }
    SetShown(ShelemCreateRoomPanel, false);
    SetShown(HokmCreateRoomPanel, false);
    DeactivateMainMenuButtons();
    if (InsideRoomPanel) SetActivePanel(InsideRoomPanel->name);
    SetShown(LoadingBarLoop, true);
    CreateRoom();
}

void LobbyMainPanel::OnCreateRoomButtonClickedPro() {
    SetShown(ShelemCreateRoomPanel, false);
    SetShown(HokmCreateRoomPanel, false);
    DeactivateMainMenuButtons();
    if (InsideRoomPanel) SetActivePanel(InsideRoomPanel->name);
    engine::Debug::Log(TextFormat::Format("Searching for games ... {0}", {std::to_string(LobbyRooms.Count())}));
    std::string match;
    try {
        match = FindProRoom();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
        match.clear();
    }
    if (!match.empty()) {
        net::Client::Get().JoinRoom(match);
        return;
    }
    engine::Debug::Log("Can't find an appropriate room. So Create One!");
    CreateRoom();
}

std::string LobbyMainPanel::FindProRoom() const {
    const PlayFabGateway* gw = PlayFabGateway::Get();
    // Every room of the lobby, whatever the table list shows.
    for (int i = 0; i < LobbyRooms.Count(); ++i) {
        const net::RoomInfo& room = LobbyRooms.GetAt(i);
        const net::Hashtable& p = room.CustomProperties;
        const bool friendly = p.Get(LobbyVar::FriendlyTable).AsBool(true);
        const bool open = p.Get(LobbyVar::OpenTable).AsBool(false);
        engine::Debug::Log(TextFormat::Format("{0} {1} {2} {3}", {room.Name, friendly ? "True" : "False",
                                                                   std::to_string(p.Get(LobbyVar::ScoreType).AsByte()),
                                                                   open ? "True" : "False"}));
        if (room.RemovedFromList || !open || friendly || !room.IsOpen) continue;
        if (room.PlayerCount < 1 || room.PlayerCount > 3) continue;
        if (p.Get(LobbyVar::GameType).AsByte(255) != static_cast<std::uint8_t>(RoomGameType)) continue;
        if (p.Get(LobbyVar::ScoreType).AsByte(255) != ScoreType) continue;
        bool beef = false;
        for (int s = 0; s < 4 && !beef; ++s) {
            const std::string name = p.Get(PhotonVar::Players + std::to_string(s)).AsString();
            beef = !name.empty() && gw && gw->BeefWithThisPlayerByName(name);
        }
        if (!beef) return room.Name;
    }
    return {};
}

bool LobbyMainPanel::CheckIfRoomExists(const std::string& name) const { return CachedRoomList.ContainsKey(name); }

std::string LobbyMainPanel::NewRoomName() {
    const int n = gameObject()->app().random().Range(100000, 1000000);
    const std::string game = Utils::GetCurrentGame();
    for (int k = 0;; ++k) {
        std::string candidate = game + std::to_string(n) + std::to_string(k);
        if (!CheckIfRoomExists(candidate) && !LobbyRooms.ContainsKey(candidate)) return candidate;
    }
}

net::RoomOptions LobbyMainPanel::MakeRoomOptions() {
    const bool pro = ProTable();
    if (pro) {
        RoomLevel = 0;
        TimeOut = 2;
        EndScoreIndex = 2;
    }
    PlayFabOperation* gw = PlayFabOperation::instance();
    net::Hashtable props;
    props[LobbyVar::Started] = false;
    props[LobbyVar::HostName] = net::Client::Get().NickName();
    props[PhotonVar::PlayerID] = PlayFabOperation::ID();
    props[LobbyVar::GameType] = static_cast<std::uint8_t>(RoomGameType);
    props[LobbyVar::TimeOut] = TimeOut;
    props[LobbyVar::Score] = EndScoreIndex;
    props[LobbyVar::RoomLevel] = RoomLevel;
    props[LobbyVar::ChatAllowed] = pro ? true : ChatStatus;
    props[LobbyVar::ScoreType] = ScoreType;
    props[PhotonVar::PlayerLevel] = gw ? gw->GetLevel() : 0;
    props[PhotonVar::VIP] = gw ? gw->VipStatus() : false;
    props[LobbyVar::OpenTable] = pro ? true : OpenTable;
    props[LobbyVar::FriendlyTable] = FriendlyTable;
    props[LobbyVar::PrivateTable] = PrivateTable;
    props[PhotonVar::Progress] = std::uint8_t(0);
    for (int s = 0; s < 4; ++s) props[PhotonVar::Players + std::to_string(s)] = std::string();

    net::RoomOptions o;
    o.MaxPlayers = pro ? 4 : LobbyVar::MaxPlayers;
    o.IsVisible = true;
    o.PlayerTtl = 0;
    o.EmptyRoomTtl = LobbyVar::EmptyRoomTtl;
    o.PublishUserId = true;
    o.CustomRoomProperties = std::move(props);
    o.CustomRoomPropertiesForLobby = {LobbyVar::HostName,  PhotonVar::PlayerID,   LobbyVar::TimeOut,
                                      LobbyVar::Score,     LobbyVar::GameType,    LobbyVar::RoomLevel,
                                      LobbyVar::ScoreType, PhotonVar::PlayerLevel, PhotonVar::VIP,
                                      LobbyVar::Started,   LobbyVar::OpenTable,   LobbyVar::FriendlyTable,
                                      PhotonVar::Progress, "Players0",            "Players1",
                                      "Players2",          "Players3",            LobbyVar::PrivateTable};
    return o;
}

void LobbyMainPanel::CreateRoom() {
    const std::string name = NewRoomName();
    net::Client::Get().CreateRoom(name, MakeRoomOptions());
}

void LobbyMainPanel::OnCreateRoomFailed(int code, const std::string& message) {
    engine::Debug::LogError("failed to create room: " + message + " (" + std::to_string(code) + ")");
    JoinLobby();
}

void LobbyMainPanel::OnJoinRoomFailed(int code, const std::string& message) {
    engine::Debug::LogWarning("failed to join room: " + message + " (" + std::to_string(code) + ")");
    JoinLobby();
}

// ---- settings handlers ----

void LobbyMainPanel::OnEndScoreChange(int index) { EndScoreIndex = static_cast<std::uint8_t>(std::clamp(index, 0, 3)); }
void LobbyMainPanel::OnGameSpeedChange(int index) { TimeOut = static_cast<std::uint8_t>(std::clamp(index, 0, 2)); }
void LobbyMainPanel::OnGameScoreTypeChange(int index) { ScoreType = static_cast<std::uint8_t>(std::clamp(index, 0, 1)); }
void LobbyMainPanel::OnMinimumLevelChange(float value) {
    RoomLevel = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}
void LobbyMainPanel::OnTableStatusChange(bool value) { OpenTable = value; }
void LobbyMainPanel::OnChatStatusChange(bool value) { ChatStatus = value; }
void LobbyMainPanel::OnSpectateToggleClicked(bool value) { AllowSpectate = value; }

void LobbyMainPanel::OnGameModeChange(int value) {
    RoomGameType = value == 1 ? GameType::Joker : value == 2 ? GameType::Nares : GameType::Normal;
    if (!Utils::IsItShelem() || !ScoreSelector) return;
    const auto& scores = RoomGameType == GameType::Joker ? LobbyVar::JokerScore : LobbyVar::NormalScore;
    for (std::size_t i = 0; i < scores.size() && i < ScoreSelector->items.size(); ++i)
        ScoreSelector->items[i].itemTitle = std::to_string(scores[i]);
    ScoreSelector->UpdateUI();
}
