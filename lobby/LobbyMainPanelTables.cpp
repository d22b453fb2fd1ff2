// LobbyMainPanel: table creation and matchmaking; the table list, joining, watching, rejoining,
// switching tables and failed joins.
#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Hint.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/online/RoomProperty.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyTableList.h"
#include "lobby/RoomListEntry.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/ErrorCode.h"
#include "platform/ui/UI.h"

namespace {
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// The title is left empty. Without a dialog the message is dropped and the caller goes on as
// usual.
void ErrorIn(const engine::Ref<ui::NotificationDialog>& dialog, const std::string& text) {
    if (dialog) dialog->Show("", text);
}

void Click() {
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Click");
}

}  // namespace

void LobbyMainPanel::CreateFriendlyMatch() {
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    // FriendlyTable and PrivateTable together name the kind of table, and the create panel, the
    // hint and the room's properties all follow from them. Both are set on each of the three ways
    // in, so nothing is left over from an earlier choice.
    FriendlyTable = true;
    PrivateTable = false;
    OpenCreatePanel("RoomCreate");
}

void LobbyMainPanel::CreatePrivateMatch() {
    PlayFabOperation* gw = PlayFabOperation::instance();
    // Without a backend object the VIP status is unknown and counts as missing, so the private
    // table is refused.
    if (!gw || !gw->VipStatus()) {
        ErrorIn(ErrorDialog, Phrase("PrivateTableVipRequired"));
        return;
    }
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    // A private table is a friendly one with a further restriction, so both flags are true. Code
    // that tells the three kinds apart has to test PrivateTable first.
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
    // Level 4 is refused and level 5 is the first to pass, which is the number shown in the
    // message.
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
    // Each kind of table has its own hint key, so its help opens by itself once. The key is stored
    // when the help is first shown and is not tied to the player closing it.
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
    // The two games have separate panels, and any game that is not Shelem gets the Hokm one.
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
    // A player may not ask for a minimum level above their own. Without a backend object the level
    // counts as 0, and then only a table with minimum 0 can be made.
    PlayFabOperation* gw = PlayFabOperation::instance();
    const int level = gw ? gw->GetLevel() : 0;
    if (level < RoomLevel) {
        ErrorIn(ErrorDialog, Words().Translate(TranslateKey::ErrorCreateHigherLevel));
        return;
    }
    // Index 3, the highest that OnEndScoreChange lets through, is kept for VIP players.
    if (EndScoreIndex == 3 && !(gw && gw->VipStatus())) {
        ErrorIn(ErrorDialog, Phrase("LongGameVipRequired"));
        return;
    }
    SetShown(ShelemCreateRoomPanel, false);
    SetShown(HokmCreateRoomPanel, false);
    DeactivateMainMenuButtons();
    // The room panel and the loading bar appear before the service answers. If the request fails,
    // OnCreateRoomFailed leads back to the lobby.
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
    // A failed search must not stop the player: an exception is logged, the match is cleared and a
    // new table is made, just as when nothing fits.
    try {
        match = FindProRoom();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
        match.clear();
    }
    if (!match.empty()) {
        // JoinToCheck is not set on this path, so OnJoinedTable does not run JoinRefusal on a
        // matched room; FindProRoom has already chosen it by its own rules.
        net::Client::Get().JoinRoom(match);
        return;
    }
    engine::Debug::Log("Can't find an appropriate room. So Create One!");
    CreateRoom();
}

// Returns the first room in the lobby's order that fits, or an empty string, which makes the
// caller create one. It needs an open pro table with one to three members, the chosen game type
// and score type, and nobody among the named members with whom the player has a beef.
std::string LobbyMainPanel::FindProRoom() const {
    const PlayFabGateway* gw = PlayFabGateway::Get();
    // Every room of the lobby, whatever the table list shows.
    for (int i = 0; i < LobbyRooms.Count(); ++i) {
        const net::RoomInfo& room = LobbyRooms.GetAt(i);
        const net::Hashtable& p = room.CustomProperties;
        // The defaults lean towards refusal: a room without these properties counts as friendly
        // and closed, and both rule it out.
        const bool friendly = p.Get(LobbyVar::FriendlyTable).AsBool(true);
        const bool open = p.Get(LobbyVar::OpenTable).AsBool(false);
        engine::Debug::Log(TextFormat::Format("{0} {1} {2} {3}", {room.Name, friendly ? "True" : "False",
                                                                   std::to_string(p.Get(LobbyVar::ScoreType).AsByte()),
                                                                   open ? "True" : "False"}));
        if (room.RemovedFromList || !open || friendly || !room.IsOpen) continue;
        if (room.PlayerCount < 1 || room.PlayerCount > 3) continue;
        // A missing type reads as 255. For the score type this can never match, because
        // OnGameScoreTypeChange keeps the chosen one to 0 or 1.
        if (p.Get(LobbyVar::GameType).AsByte(255) != static_cast<std::uint8_t>(RoomGameType)) continue;
        if (p.Get(LobbyVar::ScoreType).AsByte(255) != ScoreType) continue;
        bool beef = false;
        // One such name is enough and ends the loop early. Without a gateway the test is left out,
        // and the room can still be chosen.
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
    // The random number is drawn once and a counter is appended, so 482915 gives names ending in
    // 4829150, then 4829151, until one is free. Both lists are asked because CachedRoomList holds
    // only the rooms that may be shown, while LobbyRooms also has the others.
    const int n = gameObject()->app().random().Range(100000, 1000000);
    const std::string game = Utils::GetCurrentGame();
    for (int k = 0;; ++k) {
        std::string candidate = game + std::to_string(n) + std::to_string(k);
        if (!CheckIfRoomExists(candidate) && !LobbyRooms.ContainsKey(candidate)) return candidate;
    }
}

net::RoomOptions LobbyMainPanel::MakeRoomOptions() {
    const bool pro = ProTable();
    // A pro table has fixed settings. They are written into the panel's own fields and not just
    // into the options, so they remain there until a settings handler changes them.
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
    // A pro table has room for its four players only. A friendly table uses the larger setting's
    // constant instead, and members there need not take a chair.
    o.MaxPlayers = pro ? 4 : LobbyVar::MaxPlayers;
    o.IsVisible = true;
    o.PlayerTtl = 0;
    o.EmptyRoomTtl = LobbyVar::EmptyRoomTtl;
    o.PublishUserId = true;
    o.CustomRoomProperties = std::move(props);
    // The lobby sees only the properties named here. Whatever IsRoomEligibleToShow, FindProRoom,
    // JoinRefusal or DisplayRooms reads from a lobby room must be in this list, or it looks
    // missing and the default decides. ChatAllowed is not in it and can be read only inside the
    // room. The four Players names must match the keys built from PhotonVar::Players.
    o.CustomRoomPropertiesForLobby = {LobbyVar::HostName,  PhotonVar::PlayerID,   LobbyVar::TimeOut,
                                      LobbyVar::Score,     LobbyVar::GameType,    LobbyVar::RoomLevel,
                                      LobbyVar::ScoreType, PhotonVar::PlayerLevel, PhotonVar::VIP,
                                      LobbyVar::Started,   LobbyVar::OpenTable,   LobbyVar::FriendlyTable,
                                      PhotonVar::Progress, "Players0",            "Players1",
                                      "Players2",          "Players3",            LobbyVar::PrivateTable};
    return o;
}

void LobbyMainPanel::CreateRoom() {
    // The name is free only among the rooms this client knows of. If the service refuses it all
    // the same, OnCreateRoomFailed takes over.
    const std::string name = NewRoomName();
    net::Client::Get().CreateRoom(name, MakeRoomOptions());
}

void LobbyMainPanel::OnCreateRoomFailed(int code, const std::string& message) {
    engine::Debug::LogError("failed to create room: " + message + " (" + std::to_string(code) + ")");
    JoinLobby();
}


// ---- settings handlers ----

void LobbyMainPanel::OnEndScoreChange(int index) { EndScoreIndex = static_cast<std::uint8_t>(std::clamp(index, 0, 3)); }
void LobbyMainPanel::OnGameSpeedChange(int index) { TimeOut = static_cast<std::uint8_t>(std::clamp(index, 0, 2)); }
void LobbyMainPanel::OnGameScoreTypeChange(int index) { ScoreType = static_cast<std::uint8_t>(std::clamp(index, 0, 1)); }
void LobbyMainPanel::OnMinimumLevelChange(float value) {
    // Clamped first, because converting a float outside the byte's range is undefined in C++. A
    // value of 300 becomes 255.
    RoomLevel = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}
void LobbyMainPanel::OnTableStatusChange(bool value) { OpenTable = value; }
void LobbyMainPanel::OnChatStatusChange(bool value) { ChatStatus = value; }
void LobbyMainPanel::OnSpectateToggleClicked(bool value) { AllowSpectate = value; }

void LobbyMainPanel::OnGameModeChange(int value) {
    // 1 is Joker, 2 is Nares, and any other value falls back to Normal.
    RoomGameType = value == 1 ? GameType::Joker : value == 2 ? GameType::Nares : GameType::Normal;
    if (!Utils::IsItShelem() || !ScoreSelector) return;
    // Only Shelem has its score titles rewritten. Nares shares the normal scores, as only Joker
    // has a list of its own.
    const auto& scores = RoomGameType == GameType::Joker ? LobbyVar::JokerScore : LobbyVar::NormalScore;
    // Bounded by both lengths, so a selector with fewer items than scores is filled as far as it
    // goes, and extra items keep their titles.
    for (std::size_t i = 0; i < scores.size() && i < ScoreSelector->items.size(); ++i)
        ScoreSelector->items[i].itemTitle = std::to_string(scores[i]);
    ScoreSelector->UpdateUI();
}

// ---- the table list ----

bool LobbyMainPanel::IsRoomEligibleToShow(const net::RoomInfo& room) const {
    // Visibility, at least one member and the right game are needed in every case. ShowAllRooms
    // then skips all further tests: the ban, the kick list, the table kind and the friends rule.
    if (!room.IsVisible || room.PlayerCount < 1) return false;
    if (!Utils::IsThisRoomInMyGame(room.Name)) return false;
    if (ShowAllRooms) return true;
    const net::Hashtable& p = room.CustomProperties;
    const std::string host = RoomProperty::ReadString(p, PhotonVar::PlayerID).value_or("");
    const PlayFabOperation* gw = PlayFabOperation::instance();
    if (gw && !host.empty() && gw->BeefWithThisPlayerById(host)) return false;
    const auto& forbidden = ForbiddenList();
    if (std::find(forbidden.begin(), forbidden.end(), room.Name) != forbidden.end()) return false;
    // Missing properties hide the room. Pro tables stay out of the list this way as well, since
    // they are reached through FindProRoom.
    if (!RoomProperty::ReadBool(p, LobbyVar::FriendlyTable).value_or(false) ||
        !RoomProperty::ReadBool(p, LobbyVar::OpenTable).value_or(false))
        return false;
    if (!RoomProperty::ReadBool(p, LobbyVar::PrivateTable).value_or(false)) return true;
    // A private table is listed only for friends of its host. With no backend object or no host
    // id, friendship cannot be shown, so the table stays hidden.
    return gw && !host.empty() && gw->IsThisMyFriendById(host);
}

std::string LobbyMainPanel::JoinRefusal(const std::string& room, const net::Hashtable& p) const {
    // Returns the text to show, or an empty string when the player may enter. The order of the
    // tests decides which reason is given if several apply. It takes plain properties, so it
    // serves both for a lobby row before the join and for the real room afterwards.
    const auto& forbidden = ForbiddenList();
    if (std::find(forbidden.begin(), forbidden.end(), room) != forbidden.end()) return Phrase("KickFromRoom");
    const std::string host = RoomProperty::ReadString(p, PhotonVar::PlayerID).value_or("");
    const PlayFabOperation* gw = PlayFabOperation::instance();
    // The host is excused from the ban and the friends rule at their own table, but not from the
    // closed table or the minimum level.
    const bool own = !host.empty() && host == PlayFabOperation::ID();
    if (gw && !host.empty() && !own && gw->BeefWithThisPlayerById(host)) return Phrase("TableBan");
    if (!RoomProperty::ReadBool(p, LobbyVar::OpenTable).value_or(false)) return Phrase("ClosedTableRefused");
    if (RoomProperty::ReadBool(p, LobbyVar::PrivateTable).value_or(false) && !own && !(gw && gw->IsThisMyFriendById(host)))
        return Phrase("PrivateTableRefused");
    // A table without a stated level asks for 0. With a minimum of 10, a player of level 7 is
    // refused and one of level 10 gets in.
    const int level = RoomProperty::ReadLevel(p, LobbyVar::RoomLevel).value_or(0);
    if ((gw ? gw->GetLevel() : 0) < level) return Words().Translate(TranslateKey::ErrorJoinHigherLevel);
    return {};
}

void LobbyMainPanel::UpdateRoomList(const std::vector<net::RoomInfo>& list) {
    // The list is treated as a set of changes: rooms it does not name stay as they are. A room
    // that is gone or no longer fits, for instance because its host closed it, loses its cached
    // data and its row together.
    for (const net::RoomInfo& room : list) {
        if (!room.RemovedFromList && IsRoomEligibleToShow(room)) {
            CachedRoomList.Set(room.Name, room);
            continue;
        }
        CachedRoomList.Remove(room.Name);
        if (auto it = TableListEntries.find(room.Name); it != TableListEntries.end()) {
            if (it->second) engine::GameObject::Destroy(it->second->gameObject());
            TableListEntries.erase(it);
        }
    }
}

void LobbyMainPanel::DisplayRooms() {
    // Nothing is drawn while the list is hidden. The rooms stay in CachedRoomList, and the next
    // call with the panel open makes the rows that are still to come.
    if (!RoomListPanel || !RoomListPanel->activeInHierarchy() || !RoomListContent) return;
    for (int i = 0; i < CachedRoomList.Count(); ++i) {
        const net::RoomInfo& room = CachedRoomList.GetAt(i);
        RoomListEntry* row = nullptr;
        // A row is looked up by room name and used again. If its object has been destroyed, the
        // reference gives null and a new row takes its place under the same name.
        if (auto it = TableListEntries.find(room.Name); it != TableListEntries.end()) row = it->second.get();
        if (!row) {
            if (!RoomListEntryPrefab) return;
            row = RoomListEntryPrefab(RoomListContent.get());
            if (!row) return;
            // Tables still waiting for players come first; rows keep their place afterwards.
            const bool started = RoomProperty::ReadBool(room.CustomProperties, LobbyVar::Started).value_or(false);
            if (started) row->gameObject()->transform().SetAsLastSibling();
            else row->gameObject()->transform().SetAsFirstSibling();
            TableListEntries[room.Name] = engine::Ref<RoomListEntry>(row);
        }
        row->gameObject()->SetActive(true);
        // Existing rows are filled again as well; this is how a changed player count or status
        // reaches the screen.
        row->Initialize(room);
    }
    // Culling comes last, when all rows exist and are active.
    if (auto* list = RoomListContent->GetComponent<LobbyTableList>()) list->Cull();
}

void LobbyMainPanel::ClearRoomList() {
    CachedRoomList.Clear();
    for (auto& [name, row] : TableListEntries)
        if (row) engine::GameObject::Destroy(row->gameObject());
    TableListEntries.clear();
}

// ---- joining, watching, rejoining ----

void LobbyMainPanel::OnJoinButtonClicked(const std::string& room, int level) {
    Click();
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    if (!Utils::IsThisRoomInMyGame(room)) {
        ErrorIn(ErrorDialog, Phrase("DifferentGame"));
        return;
    }
    if (HasEnoughCoinForGame && !HasEnoughCoinForGame()) {
        SetShown(GoToCoinConfirmation, true);
        return;
    }
    net::Client& c = net::Client::Get();
    // A player who is already at a table switches. The level and refusal tests below are skipped
    // on that way, but SwitchRoom sets JoinToCheck, so OnJoinedTable can still refuse once inside.
    if (c.InRoom()) {
        SwitchRoom(room);
        return;
    }
    PlayFabOperation* gw = PlayFabOperation::instance();
    if ((gw ? gw->GetLevel() : 0) < level) {
        ErrorIn(ErrorDialog, Words().Translate(TranslateKey::ErrorJoinHigherLevel));
        return;
    }
    // What the lobby knows of the room refuses before any request; the room's own facts are
    // read again once inside (OnJoinedTable), so an invitation or a stale row passes nothing.
    if (LobbyRooms.ContainsKey(room)) {
        const std::string refusal = JoinRefusal(room, LobbyRooms[room].CustomProperties);
        if (!refusal.empty()) {
            ErrorIn(ErrorDialog, refusal);
            return;
        }
    }
    // Tested before any panel changes, so a click outside the lobby leaves the screen as it was.
    if (!c.InLobby()) return;
    DeactivateMainMenuButtons();
    if (InsideRoomPanel) SetActivePanel(InsideRoomPanel->name);
    SetShown(LoadingBarLoop, true);
    // These three must be set before the request, since OnJoinedTable and OnJoinRoomFailed read
    // them to tell what kind of join was answered.
    IsItReJoin = false;
    JoinToCheck = room;
    RoomJoining = room;
    c.JoinRoom(room);
}

void LobbyMainPanel::SwitchRoom(const std::string& room) {
    // The target is noted in full before leaving. No join is sent from here: the client must first
    // be out of its present room, and RoomToJoin keeps the name until then.
    IsItReJoin = false;
    JoinToCheck = room;
    RoomJoining = room;
    RoomToJoin = room;
    net::Client::Get().LeaveRoom();
}

void LobbyMainPanel::OnSpectateButtonClicked(const std::string& room) {
    Click();
    if (room.empty()) return;
    if (PenaltyActive()) {
        ShowLeaverPenaltyMessage();
        return;
    }
    if (!Utils::IsThisRoomInMyGame(room)) {
        ErrorIn(ErrorDialog, Phrase("DifferentGame"));
        return;
    }
    net::Client& c = net::Client::Get();
    if (!c.InLobby()) return;
    // Watching the game the player left is taking the seat back: the pending rewards of that
    // game stay.
    if (room == gameObject()->app().prefs().GetString(Keys::RoomName)) {
        OnReJoinRoomClicked();
        return;
    }
    DeactivateMainMenuButtons();
    SetActivePanel("None");
    SetShown(LoadingBarLoop, true);
    // Done here because OnJoinedRoom leaves its own reset out when the entry is marked as a
    // rejoin.
    if (PlayFabOperation* gw = PlayFabOperation::instance()) gw->ResetTrophyAndXP();
    // Watching uses the rejoin path: OnJoinedRoom then assigns no seat and builds no member list.
    // JoinToCheck is emptied, so a closed or private table does not refuse a watcher.
    IsItReJoin = true;
    JoinToCheck.clear();
    RoomJoining = room;
    c.JoinRoom(room);
}

void LobbyMainPanel::OnReJoinRoomClicked() {
    auto& prefs = gameObject()->app().prefs();
    const std::string room = prefs.GetString(Keys::RoomName);
    SetShown(RejoinButton, false);
    engine::Debug::Log("Rejoin to " + room);
    if (room.empty()) return;
    net::Client& c = net::Client::Get();
    // The old seat is published before the join, so it is already set on entry, and the rejoin
    // path in OnJoinedRoom does not clear it. A stored value outside 0 to 3 is only logged, and
    // the join goes ahead without a seat. OnJoinRoomFailed takes the seat back.
    if (prefs.HasKey(Keys::GamePosition)) {
        const int seat = prefs.GetInt(Keys::GamePosition);
        if (seat >= 0 && seat <= 3) c.SetLocalPlayerProperties({{PhotonVar::POSITION, seat}});
        else engine::Debug::LogWarning("The stored seat " + std::to_string(seat) + " is no seat");
    }
    IsItReJoin = true;
    JoinToCheck.clear();
    RoomJoining = room;
    c.JoinRoom(room);
}

void LobbyMainPanel::OnJoinedTable() {
    net::Client& c = net::Client::Get();
    const net::Room* room = c.CurrentRoom();
    // Both marks are copied and cleared at once, before any early return, so they hold for this
    // one entry only and cannot colour the next join. The explicit clear is needed because a
    // moved-from string has no guaranteed content.
    const bool rejoin = IsItReJoin;
    IsItReJoin = false;
    const std::string check = std::move(JoinToCheck);
    JoinToCheck.clear();
    if (!room) return;
    auto& prefs = gameObject()->app().prefs();
    // OnJoinedRoom looks only at whether this key exists, so it has to be right before that call.
    // Deleting it removes a mark left by an earlier rejoin.
    if (rejoin) prefs.SetString(Keys::IsItReJoin, "true");
    else prefs.DeleteKey(Keys::IsItReJoin);
    // The name is compared because JoinToCheck may still hold an older target: a table the player
    // has just created or was matched to is not tested against it.
    if (!rejoin && check == room->Name) {
        const std::string refusal = JoinRefusal(room->Name, room->CustomProperties);
        if (!refusal.empty()) {
            engine::Debug::LogWarning("The table " + room->Name + " refuses the player: " + refusal);
            ErrorIn(ErrorDialog, refusal);
            // A refused player is led back to the list and leaves without OnJoinedRoom running, so
            // no seat is taken and no countdown starts.
            TriggerMenu = "None";
            if (RoomListPanel) SetActivePanel(RoomListPanel->name);
            SetShown(LoadingBarLoop, false);
            c.LeaveRoom();
            return;
        }
    }
    OnJoinedRoom();
}

void LobbyMainPanel::OnJoinRoomFailed(int code, const std::string& message) {
    engine::Debug::LogWarning(TextFormat::Format("failed to join: {0} {1}", {std::to_string(code), message}));
    net::Client& c = net::Client::Get();
    // OnReJoinRoomClicked publishes the seat before it asks to join. After a failure that seat
    // belongs to no table and must not be carried into the next one.
    c.SetLocalPlayerProperties({{PhotonVar::POSITION, net::Value()}, {PhotonVar::RESERVE, net::Value()}});
    auto& prefs = gameObject()->app().prefs();
    // Copied before the flag is cleared below, because the error handling still has to know what
    // kind of join failed.
    const bool rejoinOrWatch = IsItReJoin;
    const std::string stored = prefs.GetString(Keys::RoomName);
    // The player's own game: its seat and its pending rewards are the player's.
    const bool ownGame = rejoinOrWatch && !stored.empty() && RoomJoining == stored;
    // Cleared before anything else: a table made next is entered as a table, not as a game.
    IsItReJoin = false;
    prefs.DeleteKey(Keys::IsItReJoin);
    JoinToCheck.clear();
    SetShown(LoadingBarLoop, false);
    const Localization& words = Words();
    // Only for a rejoin or a watch does a missing room mean that the game has ended. An ordinary
    // join to a vanished table gets the general message at the end.
    if (code == net::ErrorCode::RoomDoesNotExist && rejoinOrWatch) {
        ErrorIn(ErrorDialog, words.Translate(TranslateKey::ErrorGameEnd));
        // Only the game the marks name has ended; another room's end keeps them.
        if (ownGame) {
            prefs.DeleteKey(Keys::GamePosition);
            prefs.DeleteKey(Keys::RoomName);
        }
    } else if (code == net::ErrorCode::RoomFull) {
        // A matched pro table can fill up between the search and the join. The player then gets a
        // new table at once, without an error and without going back to the lobby. The player's
        // own game is left out, as a new table cannot replace it.
        if (ProTable() && !ownGame) {
            CreateRoom();
            return;
        }
        ErrorIn(ErrorDialog, words.Translate(TranslateKey::ErrorGameFull));
    } else if (code == net::ErrorCode::KickedFromRoom) {
        ErrorIn(ErrorDialog, Phrase("KickFromRoom"));
    } else {
        engine::Debug::LogError(message);
        ErrorIn(ErrorDialog, words.Translate(TranslateKey::ErrorUnableJoin));
    }
    // Still in the lobby, which a failed join does not leave: the list and its buttons again,
    // the game the player left offered while its marks stay.
    if (c.InLobby()) {
        ActivateMainMenuButtons();
        if (RoomListPanel) SetActivePanel(RoomListPanel->name, "None");
    }
    // Read after the stored game may have been deleted above, so an ended game is no longer
    // offered, while one that failed for another reason still is.
    SetShown(RejoinButton, prefs.HasKey(Keys::RoomName));
    // A failed rejoin goes back to the list: a new table would drop the game's pending rewards.
    if (FriendlyTable || ownGame) JoinLobby();
    else OnCreateRoomButtonClicked();
}
