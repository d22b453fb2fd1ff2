/*
 * Fills the profile card for the own player or another one and runs its buttons. An open method
 * sets PlayFabId, resets the card through CommonOpen and then shows what its place allows; medals,
 * friend tags and player info come back through gateway callbacks. The player info yields
 * PlayerTitleId, which starts the clan look-up that fills GroupEntity. PlayFabId must be set
 * before CommonOpen, which asks for that player's medals, and buttons shown directly must follow
 * it, because it hides them. Button handlers pass the request to the gateway or to a hook in
 * actions, and many then close the card.
 */
#include "economy/ProfilePanelOperations.h"

#include <algorithm>

#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/widgets/MessageManager.h"
#include "economy/CountryFlagMapper.h"
#include "economy/ProfileCardScreen.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/Text.h"

namespace economy {

namespace {
using engine::Debug;
using Json = nlohmann::json;

// A reference that is not set is skipped, so a card built without some of its parts still works.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// Reads the object's own flag; a hidden parent does not change the answer.
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
void PlaySfx(const char* name) {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(name);
}
PlayFabGateway* Gateway() { return PlayFabGateway::Get(); }

// The tags of a friend-list entry; none when the entry carries no tag list.
std::optional<std::vector<std::string>> TagsOf(const Json& entry) {
    auto it = entry.find("Tags");
    // No list and an empty list differ for ApplyFriendRule: in the lobby the first offers add and
    // ban, the second ban alone.
    if (it == entry.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> tags;
    for (const auto& t : *it)
        if (t.is_string()) tags.push_back(t.get<std::string>());
    return tags;
}
bool Has(const std::vector<std::string>& tags, const char* tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}
// Strips spaces at both ends but keeps tabs and line breaks: "  hi " has its first other character
// at 2 and its last at 3, which leaves "hi". A text of spaces alone becomes empty.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
}  // namespace

// The card's own translator wins over the shared default; Images follows the same rule.
Localization& ProfilePanelOperations::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& ProfilePanelOperations::Images() const {
    return MyImageManager ? *MyImageManager : ImageManager::Default();
}

// Takes a translation key, not finished text. Without an ErrorDialog the message is dropped.
void ProfilePanelOperations::ShowError(const std::string& phrase) {
    if (ErrorDialog) ErrorDialog->Show("", Words().Translate(phrase));
}

// Follows InfoResultPayload, UserData, Biography, Value and gives an empty text if a step is
// absent or of the wrong type. The is_object tests are needed because value() throws on JSON that
// is not an object, and a key that is present may still hold null.
std::string ProfilePanelOperations::GetPlayerBio(const Json& profile) {
    if (!profile.is_object()) return {};
    const Json payload = profile.value("InfoResultPayload", Json::object());
    const Json data = payload.is_object() ? payload.value("UserData", Json::object()) : Json::object();
    auto it = data.is_object() ? data.find("Biography") : data.end();
    if (!data.is_object() || it == data.end() || !it->is_object()) return {};
    const Json value = it->value("Value", Json());
    return value.is_string() ? value.get<std::string>() : std::string();
}

namespace {
// The gateway answers clan look-ups through an event it holds by address; one per app outlives
// every card, and each answer finds its card through the handler the card gave.
struct MembershipAnswers {
    PlayFabGateway::ListMembershipsFunc event;
};
}  // namespace

// Fills in gateway-backed defaults for three hooks, and just where none is set, so a hook assigned
// earlier is kept. The other hooks have no default and are tested before they are called.
void ProfilePanelOperations::Awake() {
    if (!actions.ListMembership)
        actions.ListMembership = [](const std::string& titleId, MembershipAnswer answer) {
            auto* g = Gateway();
            if (!g) return;
            auto& answers = engine::App::Current().Statics<MembershipAnswers>().event;
            // The handler has to remove itself, but its id is known only once Add returns; the
            // shared pointer lets the id be filled in afterwards.
            auto once = std::make_shared<engine::Event<>::Id>(0);
            *once = answers.Add([&answers, titleId, answer, once](const std::string& player, const EntityKey& group,
                                                                  const std::string& name, const std::string& role) {
                // The event is shared, so a handler also hears answers meant for other look-ups.
                // It stays registered until one for its own title id arrives.
                if (player != titleId) return;
                answers.Remove(*once);
                // An empty group id means that the player has no clan, and it is passed on as
                // nullopt.
                answer(player, group.Id.empty() ? std::nullopt : std::optional<EntityKey>(group), name, role);
            });
            g->ListMembership(titleId, &answers);
        };
    if (!actions.ApplyToGroup)
        actions.ApplyToGroup = [](const EntityKey& group) {
            if (auto* g = Gateway()) g->ApplyToGroup(group);
        };
    if (!actions.UpdatePlayerBio)
        actions.UpdatePlayerBio = [](const std::string& bio) {
            if (auto* g = Gateway()) g->UpdatePlayerBio(bio);
        };
}

// ---------------------------------------------------------------- closers

void ProfilePanelOperations::Shut() {
    // Clearing Open first keeps an unused opening trigger from reopening the card after it shuts.
    // Content stays active here, unlike in ClosePanel, because CommonOpen calls this just before
    // it opens the card again.
    if (IsOpen) {
        if (ProfileAnimator) {
            ProfileAnimator->ResetTrigger("Open");
            ProfileAnimator->SetTrigger("Shut");
        }
        IsOpen = false;
    }
    Show(ClanInfo, false);
}

// Closes by animation alone: Content is left active, where ClosePanel hides it.
void ProfilePanelOperations::ShutPanel() {
    BeginOpening();
    Shut();
}

void ProfilePanelOperations::ClosePanel() {
    BeginOpening();
    // The trigger and the delayed hiding run just for an open card, so a second close starts no
    // second routine.
    if (IsOpen) {
        if (ProfileAnimator) {
            ProfileAnimator->ResetTrigger("Open");
            ProfileAnimator->SetTrigger("Close");
        }
        IsOpen = false;
        StartCoroutine(HideContentLater());
    }
    Show(ClanInfo, false);
}

engine::Routine ProfilePanelOperations::HideContentLater() {
    co_await engine::WaitForSeconds(0.05);
    // IsOpen is tested again after the wait: a card closed at 0 s and reopened at 0.03 s keeps its
    // content when this resumes at about 0.05 s.
    if (!IsOpen) Show(Content, false);
}

// ---------------------------------------------------------------- opening

void ProfilePanelOperations::CommonOpen() {
    PlaySfx("Click");
    // A card that is still open is shut first, so its animator gets Shut now and Open further
    // down, and the clan block of the previous player disappears.
    Shut();
    Show(Content, true);
    // The previous player's medals go at once, without waiting for the new answer.
    ClearMedals();
    if (auto* g = Gateway())
        g->GetPlayerMedals(PlayFabId, ForThisOpening<const std::vector<int>&>(
                                          [](ProfilePanelOperations& p, const std::vector<int>& m) { p.ShowMedals(m); }));
    IsOpen = true;
    Show(PlayerLevel, true);
    for (auto& h : Hangers) Show(h, true);
    Show(ProfileObjects, true);
    Show(LoadingSpinner, true);
    // The action buttons start hidden and the open method or a later answer shows those that
    // apply. Join and Detail are not in this list; they lie inside ClanInfo, which Shut has
    // hidden.
    for (auto* b : {&AddFriendButton, &BanButton, &MuteButton, &UnMuteButton, &InviteButton, &WatchButton,
                    &RemoveFriendButton, &ChatButton, &ChatLock, &ReportPlayerButton, &EditBioButton, &RemoveBioButton,
                    &PinFriendButton, &UnPinFriendButton})
        Show(*b, false);
    if (BioText) BioText->text.clear();
    if (BioInput) BioInput->gameObject()->SetActive(false);
    if (ProfileAnimator) ProfileAnimator->SetTrigger("Open");
    if (ProfileImage) Images().ResetPicture(ProfileImage.get());
    // Without this, Join and Detail could act on the previous player's clan until the new
    // membership answer arrives.
    PlayerTitleId.clear();
    GroupEntity.reset();
}

// Runs first with the level the caller knows and VIP off, then again from TakePlayerInfo with the
// values of the profile. A negative level hides the star image, but its number is still written.
void ProfilePanelOperations::ShowLevel(int level, bool vip) {
    if (PlayerLevelText) PlayerLevelText->text = std::to_string(level);
    if (PlayerLevelImage) PlayerLevelImage->gameObject()->SetActive(level >= 0);
    if (Rank) Images().DrawRank(Rank.get(), level, vip);
}

// Built from what is known locally, with no player info or clan request, so the spinner is hidden
// at once and ClanInfo stays hidden. Without a gateway the level is 0 and the biography empty. The
// biography buttons show in the lobby alone, and Remove needs a text to remove.
void ProfilePanelOperations::OwnCard(bool lobby) {
    BeginOpening();
    extras_ = {};
    auto* g = Gateway();
    PlayFabId = g ? g->PlayFabID : PlayFabOperation::ID();
    CommonOpen();
    ShownName = PlayFabOperation::UserName();
    if (UserName) UserName->SetText(ShownName, true);
    Show(MuteButton, false);
    Show(UnMuteButton, false);
    ShowLevel(g ? g->GetLevel() : 0, g && g->VipStatus());
    if (ProfileImage) Images().UpdateProfilePic(ProfileImage.get(), PlayFabId);
    Show(ClanInfo, false);
    Show(LoadingSpinner, false);
    const std::string bio = g ? g->Biography : std::string();
    if (BioText) BioText->SetText(bio, true);
    if (lobby) {
        Show(EditBioButton, true);
        Show(RemoveBioButton, !bio.empty());
    }
}

void ProfilePanelOperations::OpenPanelForMe() { OwnCard(false); }
void ProfilePanelOperations::OpenPanelForMeInLobby() { OwnCard(true); }

void ProfilePanelOperations::OpenPanelGame(int PlayerPosition, const std::string& name, const std::string& playfab_id,
                                           int level) {
    // The empty id is turned away before the comparison, so it cannot match an own id that is
    // empty too. The card is then left as it was.
    if (playfab_id.empty()) return;
    if (playfab_id == PlayFabOperation::ID()) {
        OpenPanelForMe();
        return;
    }
    BeginOpening();
    extras_ = {};
    PlayFabId = playfab_id;
    AskFriends(Place::Table);
    CommonOpen();
    ShowLevel(level, false);
    ShownName = name;
    if (UserName) UserName->SetText(name, true);
    // At the table the clan block offers Join; the lobby and friends cards offer Detail in its
    // place.
    Show(JoinButton, true);
    Show(DetailButton, false);
    Show(ReportPlayerButton, true);
    // A player's name grants nothing: one called "Admin" is muted and banned like anyone.
    if (PlayerPosition >= 0 && PlayerPosition < 4) {
        if (auto* chat = engine::GameObject::FindObjectOfType<MessageManager>()) {
            chat->PlayerToMute = PlayerPosition;
            const bool muted = chat->MuteStatus[static_cast<std::size_t>(PlayerPosition)];
            Show(UnMuteButton, muted);
            Show(MuteButton, !muted);
        }
    }
    if (ProfileImage) Images().UpdateProfilePic(ProfileImage.get(), PlayFabId);
    AskPlayerInfo();
}

void ProfilePanelOperations::OpenPanelLobby(const std::string& name, const std::string& playfab_id, int level) {
    // An empty id does not count as the own player, even while the own id is empty. Such a card
    // still opens with the given name and level, but no friend list or player info is requested
    // for it.
    if (playfab_id == PlayFabOperation::ID() && !playfab_id.empty()) {
        OpenPanelForMe();
        return;
    }
    BeginOpening();
    extras_ = {};
    PlayFabId = playfab_id;
    if (!playfab_id.empty()) AskFriends(Place::Lobby);
    CommonOpen();
    Show(JoinButton, false);
    Show(DetailButton, true);
    ShownName = name;
    if (UserName) UserName->SetText(name, true);
    ShowLevel(level, false);
    if (ProfileImage) Images().UpdateProfilePic(ProfileImage.get(), PlayFabId);
    AskPlayerInfo();
    Show(ClanDetailObject, false);
    Show(ReportPlayerButton, true);
}

// Sends no friend-list request, so the add, ban and chat buttons stay hidden on this card.
void ProfilePanelOperations::OpenPanelLeaderBoard(const std::string& name, const std::string& playfab_id, int level) {
    if (playfab_id == PlayFabOperation::ID() && !playfab_id.empty()) {
        OpenPanelForMe();
        return;
    }
    BeginOpening();
    extras_ = {};
    PlayFabId = playfab_id;
    CommonOpen();
    Show(DetailButton, true);
    ShownName = name;
    if (UserName) UserName->SetText(name, true);
    ShowLevel(level, false);
    if (ProfileImage) Images().UpdateProfilePic(ProfileImage.get(), PlayFabId);
    AskPlayerInfo();
    Show(ReportPlayerButton, true);
}

// The caller gives no level, so level and rank are drawn when the player info arrives. The extras
// are kept for the Invite and Watch clicks; the other open methods clear them, so handlers from a
// friends card do not carry over.
void ProfilePanelOperations::OpenPanelFriends(const std::string& name, const std::string& playfab_id, OpenExtras extras) {
    BeginOpening();
    extras_ = std::move(extras);
    PlayFabId = playfab_id;
    CommonOpen();
    Show(RemoveFriendButton, true);
    // Pin and Unpin share a slot, so one of them is shown, and neither for a player the gateway
    // does not count as a friend.
    if (auto* g = Gateway(); g && g->IsThisMyFriendById(playfab_id)) {
        const bool pinned = g->IsThisFriendPinned(playfab_id);
        Show(UnPinFriendButton, pinned);
        Show(PinFriendButton, !pinned);
    }
    Show(JoinButton, false);
    Show(DetailButton, true);
    ShownName = name;
    if (UserName) UserName->SetText(name, true);
    if (ProfileImage) Images().UpdateProfilePic(ProfileImage.get(), PlayFabId);
    AskPlayerInfo();
    Show(ReportPlayerButton, true);
    // A button shows only when the caller supplied its handler.
    Show(InviteButton, bool(extras_.Invite));
    Show(WatchButton, bool(extras_.Watch));
}

// ---------------------------------------------------------------- answers

void ProfilePanelOperations::AskPlayerInfo() {
    auto* g = Gateway();
    if (!g || PlayFabId.empty()) return;
    g->GetPlayerInfo(PlayFabId, ForThisOpening<const Json&>(
                                    [](ProfilePanelOperations& p, const Json& profile) { p.TakePlayerInfo(profile); }));
}

// Replaces the provisional level and rank, fills the biography and finds the title player id under
// AccountInfo, TitleInfo, TitlePlayerAccount. The clan look-up needs that id and not PlayFabId, so
// it cannot start earlier.
void ProfilePanelOperations::TakePlayerInfo(const Json& profile) {
    auto* g = Gateway();
    if (BioText) BioText->SetText(GetPlayerBio(profile), true);
    const int level = PlayFabGateway::GetPlayerLevel(profile);
    const Json payload = profile.value("InfoResultPayload", Json::object());
    const Json title = payload.is_object() ? payload.value("AccountInfo", Json::object()).value("TitleInfo", Json::object())
                                           : Json::object();
    const Json account = title.is_object() ? title.value("TitlePlayerAccount", Json::object()) : Json::object();
    PlayerTitleId = account.is_object() ? account.value("Id", std::string()) : std::string();
    ShowLevel(level, g && g->IsPlayerVIP(profile));
    if (actions.ListMembership && !PlayerTitleId.empty()) {
        actions.ListMembership(
            PlayerTitleId,
            ForThisOpening<const std::string&, const std::optional<EntityKey>&, const std::string&, const std::string&>(
                [](ProfilePanelOperations& p, const std::string& player, const std::optional<EntityKey>& group,
                   const std::string& name, const std::string&) {
                    // Without a group the clan block stays hidden. An answer for a title id other
                    // than the current one is dropped, so it cannot set GroupEntity for the wrong
                    // player.
                    if (!group || player != p.PlayerTitleId) return;
                    p.GroupEntity = group;
                    if (p.GroupName) p.GroupName->SetText(CountryFlagMapper::FixFlags(name), true);
                    Show(p.ClanInfo, true);
                }));
    }
    // Hidden once the profile is in; a clan answer that comes later adds its block without a
    // spinner.
    Show(LoadingSpinner, false);
}

void ProfilePanelOperations::AskFriends(Place place) {
    auto* g = Gateway();
    if (!g) return;
    g->GetFriends(ForThisOpening<const std::vector<Json>&>(
        [place](ProfilePanelOperations& p, const std::vector<Json>& friends) { p.ApplyFriendRule(place, friends); }));
}

// Chooses buttons from the friend tags and the place. With just "confirmed", the table shows Ban
// while the lobby shows Chat, with the lock if needed. A pending request is tested before a ban,
// so "sender" together with "ban" still shows Ban; a ban tag without pending or confirmed shows
// nothing.
void ProfilePanelOperations::ApplyFriendRule(Place place, const std::vector<Json>& friends) {
    const Json* entry = nullptr;
    // The loop does not stop at a match, so the last entry with this id counts. The pointer refers
    // into the caller's list and is used within this call alone.
    for (const auto& e : friends)
        if (e.value("FriendPlayFabId", std::string()) == PlayFabId) entry = &e;
    auto addAndBan = [&] {
        Show(AddFriendButton, true);
        Show(BanButton, true);
    };
    if (!entry) return addAndBan();
    const auto tags = TagsOf(*entry);
    if (!tags) return addAndBan();
    const bool pending = Has(*tags, "sender") || Has(*tags, "receiver");
    const bool confirmed = Has(*tags, "confirmed");
    const bool banned = Has(*tags, "ban") || Has(*tags, "banned_by");
    if (place == Place::Table) {
        if (pending || confirmed) Show(BanButton, true);
        else if (!banned) addAndBan();
        return;
    }
    if (pending) {
        Show(BanButton, true);
    } else if (confirmed) {
        Show(ChatButton, true);
        auto* g = Gateway();
        // Either an unlock for this player or the own VIP status opens the chat.
        const bool unlocked = (actions.ChatUnlocked && actions.ChatUnlocked(PlayFabId)) || (g && g->VipStatus());
        Show(ChatLock, !unlocked);
    } else if (!banned) {
        Show(BanButton, true);
    }
}

// The index is the kind of medal and the value its count: 2, 0, 1 makes two copies of template 0
// and one of template 2. Old medals are cleared here too, so a repeated answer does not double the
// row.
void ProfilePanelOperations::ShowMedals(const std::vector<int>& Medals) {
    if (!MedalsParent) return;
    ClearMedals();
    for (std::size_t kind = 0; kind < Medals.size(); ++kind) {
        if (kind >= MedalPrefabs.size() || !MedalPrefabs[kind]) {
            // A kind without a template is worth a warning only if the player has such medals.
            if (Medals[kind] > 0) Debug::LogWarning("No medal template of kind " + std::to_string(kind));
            continue;
        }
        // At most 99 copies of a kind are made, so a huge count cannot flood the row with objects.
        for (int n = 0; n < Medals[kind] && n < 99; ++n) {
            auto* medal = engine::GameObject::Instantiate(MedalPrefabs[kind].get(), MedalsParent.get());
            medal->SetActive(true);
        }
    }
}

void ProfilePanelOperations::ClearMedals() {
    if (!MedalsParent) return;
    std::vector<engine::GameObject*> medals;
    // The children are collected first, so destroying them cannot disturb the list being walked.
    for (const auto& child : MedalsParent->children()) medals.push_back(child.get());
    for (auto* medal : medals) engine::GameObject::Destroy(medal);
}

// ---------------------------------------------------------------- buttons

void ProfilePanelOperations::SendFriendRequest() {
    // Copied before the card closes, so the request does not depend on the card's fields
    // afterwards.
    const std::string id = PlayFabId, name = ShownName;
    ClosePanel();
    if (auto* g = Gateway()) g->SendFriendRequest(id, name);
    Show(AddFriendButton, false);
}

void ProfilePanelOperations::PinFriend(bool pin) {
    const std::string id = PlayFabId;
    ClosePanel();
    if (auto* g = Gateway()) g->PinFriend(id, pin);
}

void ProfilePanelOperations::SendBanRequest() {
    const std::string id = PlayFabId;
    ClosePanel();
    if (auto* g = Gateway()) g->SendBanRequest(id);
    Show(AddFriendButton, false);
    Show(BanButton, false);
    // The built card keeps this dialog outside Content, so it stays visible while the card behind
    // it closes.
    if (MessageDialog) MessageDialog->Show("", Words().Translate(TranslateKey::BanRequest));
}

// The request goes out before the close, so PlayFabId is used directly here. The friend panel is
// closed last, through its hook.
void ProfilePanelOperations::RemoveFriend() {
    if (auto* g = Gateway()) g->RemoveFriendBan(PlayFabId);
    if (MessageDialog) MessageDialog->Show("", Words().Translate(TranslateKey::FriendRequestRemove));
    ClosePanel();
    if (actions.CloseFriendPanel) actions.CloseFriendPanel();
}

// The same clan is tested before membership of another one, so that the message fits the case.
// While GroupEntity is empty no application is sent. The card closes in each case, also after an
// error.
void ProfilePanelOperations::ApplyToClan() {
    auto* g = Gateway();
    if (GroupEntity && g && g->IsThisMyGroup(GroupEntity->Id)) {
        ShowError("ClanAlreadyMember");
    } else if (g && g->HasJoinedClan()) {
        ShowError("CantJoinStillMember");
    } else if (GroupEntity && actions.ApplyToGroup) {
        actions.ApplyToGroup(*GroupEntity);
    }
    ClosePanel();
}

void ProfilePanelOperations::ShowClanDetail() {
    // The hook gets the slot object along with the group and the name as shown on the card.
    if (GroupEntity && actions.ShowClanDetail)
        actions.ShowClanDetail(*GroupEntity, GroupName ? GroupName->text : std::string(), ClanDetailObject.get());
    Show(ClanDetailObject, true);
    ClosePanel();
}

void ProfilePanelOperations::OpenPrivateChat() {
    // The visible lock is the locked state itself, with no separate flag. The card stays open
    // after the error.
    if (Shown(ChatLock)) {
        ShowError("ChatVipRequired");
        return;
    }
    if (actions.OpenPrivateChat) actions.OpenPrivateChat(ShownName, PlayFabId);
    ShutPanel();
}

// Leaves the card open, unlike the friend and ban requests.
void ProfilePanelOperations::ReportPlayer() {
    if (actions.ReportPlayer) actions.ReportPlayer(PlayFabId, ShownName);
}

void ProfilePanelOperations::EditBiography() {
    auto* g = Gateway();
    if (!g || !g->VipStatus()) {
        ShowError("BioVipRequired");
        return;
    }
    if (!BioInput) return;
    BioInput->gameObject()->SetActive(true);
    // Editing starts from the text on the card, or from the gateway's copy when there is no
    // BioText.
    BioInput->SetText(BioText ? BioText->text : g->Biography);
    BioInput->ActivateInputField();
}

// The card shows the trimmed text at once, without waiting for the service. Input of spaces alone
// is saved as an empty biography and hides the Remove button.
void ProfilePanelOperations::SaveBiography() {
    const std::string bio = Trim(BioInput ? BioInput->text() : std::string());
    if (BioText) BioText->SetText(bio, true);
    if (BioInput) {
        BioInput->DeactivateInputField();
        BioInput->gameObject()->SetActive(false);
    }
    if (actions.UpdatePlayerBio) actions.UpdatePlayerBio(bio);
    Show(RemoveBioButton, !bio.empty());
}

void ProfilePanelOperations::RemoveBiography() {
    Show(RemoveBioButton, false);
    if (BioText) BioText->text.clear();
    // Removal is an update with an empty text.
    if (actions.UpdatePlayerBio) actions.UpdatePlayerBio("");
}

void ProfilePanelOperations::MutePlayer() {
    // The seat to mute was set in PlayerToMute when the table card opened.
    if (auto* chat = engine::GameObject::FindObjectOfType<MessageManager>()) chat->MutePlayer();
}

void ProfilePanelOperations::UnMutePlayer() {
    if (auto* chat = engine::GameObject::FindObjectOfType<MessageManager>()) chat->UnMutePlayer();
}

void ProfilePanelOperations::Invite() {
    // The handler runs before the close, while the card still describes this player.
    if (extras_.Invite) extras_.Invite(PlayFabId, ShownName);
    ClosePanel();
}

void ProfilePanelOperations::Watch() {
    if (extras_.Watch) extras_.Watch(PlayFabId, ShownName);
    ClosePanel();
}

}  // namespace economy


// Registers a factory and builds nothing yet: the card is made when the factory is called with a
// root. The built card is returned as the type of the same name in the global namespace, so it
// must stay convertible to that type.
void economy::ProfilePanelOperations::Install(engine::App& app) {
    engine::App::Scope scope(app);
    ::ProfilePanelOperations::SceneCard() = [](engine::GameObject* root) -> ::ProfilePanelOperations* {
        return ProfileCardScreen::Build(root);
    };
}
