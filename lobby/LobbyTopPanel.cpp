/*
 * Builds the lobby's header bar and keeps it in step with the player's account. Build lays out the
 * widgets and connects each button to a member function; Start then fills in the mute notice, the
 * tier and the level from the gateway. Between OnEnable and OnDisable, gateway callbacks drive the
 * level, name, clan channel and application badge. Nearly every widget, panel and service is
 * tested before use, so a handler whose target is unset does nothing or writes a log line.
 */
#include "lobby/LobbyTopPanel.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/services/RizaDuzi.h"
#include "core/util/Utils.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/LobbyWidgets.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"
#include "platform/web/LocalSettings.h"
#include "social/RizaDuzi.h"

namespace {

using namespace LobbyUi;

// The XP bar's fill of each game.
const engine::Color kShelemFill(73 / 255.0f, 157 / 255.0f, 243 / 255.0f, 1);
const engine::Color kHokmFill(222 / 255.0f, 76 / 255.0f, 86 / 255.0f, 1);
const engine::Color kBadgeRed(0.86f, 0.16f, 0.16f, 1);

// A missing setting becomes an empty string, the value Open checks for before it tries to show a
// page.
std::string Setting(const char* env, const char* key) { return web::LocalSettings::Get(env, key).value_or(""); }

}  // namespace

Localization& LobbyTopPanel::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& LobbyTopPanel::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

LobbyTopPanel* LobbyTopPanel::Build(LobbyBuildContext& c) {
    engine::GameObject* bar = c.header;
    auto* top = bar->AddComponent<LobbyTopPanel>();
    engine::Ref<LobbyTopPanel> self(top);
    // Wraps a member function as a click handler. The handler holds a Ref and tests it at each
    // click, so a button that outlives the panel does nothing instead of calling through a dead
    // pointer.
    const auto call = [self](void (LobbyTopPanel::*fn)()) {
        return [self, fn] {
            if (self) (self.get()->*fn)();
        };
    };

    // Left: the own picture (the profile card's button), the rank badge over the level, the name
    // over the XP bar, the tier badge.
    auto* rank = Rect("RankImage", bar, {0, 0.5f}, {110, 8}, {44, 44})->AddComponent<ui::Image>("Rank/0");
    rank->preserveAspect = true;
    // The badge is only a picture, so it must not catch clicks meant for what lies beneath it.
    rank->raycastTarget = false;
    top->RankImage = engine::Ref<ui::Image>(rank);
    top->LevelText = engine::Ref<ui::Text>(Label(bar, "LevelText", {0, 0.5f}, {110, -29}, {56, 20}, "", 15, Style().title, true));

    auto* name = Label(bar, "UserName", {0, 0.5f}, {238, 15}, {200, 32}, "", NameSize, engine::Color::white(), true);
    name->alignment = ui::TextAlignment::Left;
    top->UserNameTopPanel = engine::Ref<ui::Text>(name);
    // The lobby and this panel share one text widget for the name, so a change made through either
    // shows in both.
    c.lobby.UserName = top->UserNameTopPanel;

    auto* xpBar = Rect("XpProgressBar", bar, {0, 0.5f}, {238, -16}, {200, 18});
    auto* track = xpBar->AddComponent<ui::Image>("");
    track->color = engine::Color(0.02f, 0.05f, 0.08f, 1);
    track->raycastTarget = false;
    auto* slider = xpBar->AddComponent<ui::Slider>(0.0f, 100.0f, 0.0f);
    // The slider keeps the value; the fill draws it (an XP bar has no knob to drag).
    slider->interactable = false;
    // With the component disabled it is just a holder for the 0 to 100 value; RefreshLevel sets it
    // and copies its normalized value to the fill image.
    slider->SetEnabled(false);
    top->XpProgressBar = engine::Ref<ui::Slider>(slider);
    auto* fill = Rect("LevelFill", xpBar, {0.5f, 0.5f}, {0, 0}, {200, 18})->AddComponent<ui::Image>("");
    fill->type = ui::ImageType::Filled;
    fill->fillMethod = ui::FillMethod::Horizontal;
    fill->SetFillAmount(0);
    fill->raycastTarget = false;
    top->LevelFill = engine::Ref<ui::Image>(fill);
    top->XPText = engine::Ref<ui::Text>(Label(xpBar, "XPText", {0.5f, 0.5f}, {0, 0}, {200, 18}, "", 13, engine::Color::white(), true));

    auto* tier = Rect("TierImage", bar, {0, 0.5f}, {372, 0}, {44, 44})->AddComponent<ui::Image>("Tier/8");
    tier->preserveAspect = true;
    tier->raycastTarget = false;
    // Hidden until Start finds a tier inside the valid range, so the picture loaded here is not
    // taken for the player's own tier.
    tier->gameObject()->SetActive(false);
    top->TierImage = engine::Ref<ui::Image>(tier);

    // Right, from the right end: quit, share, the community pages, the store, VIP, the clan.
    // The wallet's counter (its own builder) takes the place left of the clan button.
    FittedButton(bar, "ExitButton", {1, 0.5f}, {-36, 0}, {44, 44}, "", 22, call(&LobbyTopPanel::OnExitClick))
        ->label->text = "\u2715";
    // The phrase is empty, so no translation is bound to the button and the arrow written to its
    // label stays through a language change.
    FittedButton(bar, "ShareButton", {1, 0.5f}, {-88, 0}, {44, 44}, "", 22, call(&LobbyTopPanel::Share))->label->text =
        "\u2197";
    FittedButton(bar, "DiscordButton", {1, 0.5f}, {-161, 0}, {86, 44}, "Discord", 16, call(&LobbyTopPanel::OnDiscordClick));
    FittedButton(bar, "TelegramButton", {1, 0.5f}, {-255, 0}, {86, 44}, "Telegram", 16, call(&LobbyTopPanel::OnTelegramClick));
    FittedButton(bar, "StoreHeaderButton", {1, 0.5f}, {-354, 0}, {96, 44}, "LobbyStore", 17, call(&LobbyTopPanel::OnStoreClick));
    FittedButton(bar, "VipHeaderButton", {1, 0.5f}, {-485, 0}, {150, 44}, "VipTitle", 16, call(&LobbyTopPanel::OnVIPClick));
    // The button is kept in a variable because the notice badge below is its child and moves with
    // it.
    ui::Button* clan = FittedButton(bar, "ClanHeaderButton", {1, 0.5f}, {-607, 0}, {78, 44}, "Clan", 17,
                                    call(&LobbyTopPanel::OnClanClick));
    // The clan's notices: a badge on the clan button with the number of applications in it.
    auto* badge = Rect("ClanNotifications", clan->gameObject(), {1, 1}, {-4, -4}, {24, 24});
    Label(badge, "Dot", {0.5f, 0.5f}, {0, 0}, {30, 30}, "\u25CF", 30, kBadgeRed);
    auto* apply = Rect("ApplyNotification", badge, {0.5f, 0.5f}, {0, 0}, {24, 24});
    top->ApplyNumber = engine::Ref<ui::Text>(Label(apply, "ApplyNumber", {0.5f, 0.5f}, {0, 0}, {24, 22}, "0", 13,
                                                   engine::Color::white(), true));
    // Both objects start hidden, and NewGroupApplications shows or hides them together. The count
    // sits inside the badge, so showing it alone would have no effect.
    badge->SetActive(false);
    apply->SetActive(false);
    top->ClanNotifications = engine::Ref<engine::GameObject>(badge);
    top->ApplyNotification = engine::Ref<engine::GameObject>(apply);

    // The mute notice has the middle of the footer to itself.
    auto* quiet = Label(c.footer, "QuietText", {0.5f, 0.5f}, {75, 0}, {280, 56}, "", BarTextSize(16), engine::Color(1, 0.75f, 0.45f, 1));
    top->QuietText = engine::Ref<ui::Text>(quiet);

    // Read once, while building: a setting changed later is not picked up by this panel.
    top->TelegramURLShelem = Setting("CARDTABLE_TELEGRAM_SHELEM", "TelegramURLShelem");
    top->TelegramURLHokm = Setting("CARDTABLE_TELEGRAM_HOKM", "TelegramURLHokm");
    top->DiscordURL = Setting("CARDTABLE_DISCORD", "DiscordURL");
    top->StorePage = Setting("CARDTABLE_STORE_PAGE", "StorePage");
    top->OtherStorePage = Setting("CARDTABLE_OTHER_STORE_PAGE", "OtherStorePage");
    // These are copied as they stand now, so the lobby has to have its dialogs before Build runs.
    // The store, VIP and clan panels are not set here and have to be assigned separately.
    top->ErrorDialog = c.lobby.ErrorDialog;
    top->MessageDialog = c.lobby.MessageDialog;
    return top;
}

void LobbyTopPanel::OnEnable() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    // Remembers this exact gateway, so OnDisable removes the handlers from the object they were
    // added to, whatever Get returns by then.
    subscribed_ = engine::Ref<PlayFabGateway>(gw);
    // Each handler captures the raw this pointer and is registered with this as its owner. That
    // owner is the key OnDisable uses to remove them, so a handler added here needs a matching
    // RemoveOwner there.
    gw->GroupApplicationsCallback.Add(
        [this](const std::vector<PlayFabGateway::Json>& list, bool show) { NewGroupApplications(list.size(), show); }, this);
    gw->MyMembershipCallback.Add([this](const std::string& old_group, const std::string& new_group,
                                        const std::string& group) { MyMembershipCallback(old_group, new_group, group); },
                                 this);
    gw->ClanCreationCallback.Add([this](int, bool) { OnClanCreated(); }, this);
    gw->MyInfoRefresh.Add([this](const PlayFabGateway::Json&) { RefreshLevel(); }, this);
    gw->NameUpdateCallBack.Add([this](const std::string& name) { OnNameChangeSuccess(name); }, this);
}

void LobbyTopPanel::OnDisable() {
    // The Ref gives null if the gateway has already gone, and then there is nothing left to
    // remove.
    if (PlayFabGateway* gw = subscribed_.get()) {
        gw->GroupApplicationsCallback.RemoveOwner(this);
        gw->MyMembershipCallback.RemoveOwner(this);
        gw->ClanCreationCallback.RemoveOwner(this);
        gw->MyInfoRefresh.RemoveOwner(this);
        gw->NameUpdateCallBack.RemoveOwner(this);
    }
    subscribed_.reset();
}

void LobbyTopPanel::Start() {
    // Two classes share this name. The global one reports presence here; the one in the social
    // namespace joins and leaves chat channels further down. The leading colons make the choice
    // explicit.
    if (::RizaDuzi* hub = ::RizaDuzi::instance()) hub->SendStatusUpdate(static_cast<int>(UserStatus::Online), "1");
    if (LevelFill) LevelFill->color = Utils::IsItShelem() ? kShelemFill : kHokmFill;
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (gw) {
        if (QuietText) {
            QuietText->text.clear();
            // The notice needs both the mute flag and a remaining duration; otherwise the text
            // stays cleared.
            if (auto left = gw->GetQuietDuration(); gw->Mute && left) {
                // The cast drops the part of a day, and adding 1 counts the day in progress: 5
                // hours left gives 0 + 1 = 1, and 2 days 5 hours gives 2 + 1 = 3. A muted player
                // is therefore not told 0 days.
                const auto days = std::chrono::duration_cast<std::chrono::days>(*left).count() + 1;
                QuietText->SetText(TextFormat::Format(Words().Translate("QuietMessage"), {std::to_string(days)}), true);
            }
        }
        // A clan member needs the list of applications, while a player without a clan needs the
        // membership looked up.
        if (gw->HasJoinedClan()) gw->ListGroupApplications(true);
        else gw->ListMyMembership();
        const int tier = static_cast<int>(gw->GetTier());
        // The tier is checked as a number first, so a value below 0 or from TierCount up never
        // reaches the drawing code and the image stays hidden.
        if (TierImage && tier >= 0 && tier < TierCount) {
            Images().DrawTier(TierImage.get(), gw->GetTier());
            TierImage->gameObject()->SetActive(true);
        }
    }
    if (AudioManger* audio = AudioManger::instance()) audio->Stop("Deal");
    // Draws what the gateway already holds, without waiting for the next MyInfoRefresh.
    RefreshLevel();
    // An incoming account transfer is offered by the account screens at the same first lobby join.
}

void LobbyTopPanel::RefreshLevel() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    const int xp = gw->GetXP(), level = gw->GetLevel();
    const int needed = Utils::GetLevelExperience(level);
    if (LevelText) LevelText->text = std::to_string(level);
    if (RankImage) Images().DrawRank(RankImage.get(), level, gw->VipStatus());
    if (XPText) XPText->text = std::to_string(xp) + "/" + std::to_string(needed);
    // With 150 XP of 600 needed this is 150 * 100 / 600 = 25. A needed amount of zero or less
    // gives an empty bar instead of a division by zero.
    const float percent = needed > 0 ? static_cast<float>(xp) * 100.0f / static_cast<float>(needed) : 0.0f;
    if (XpProgressBar) XpProgressBar->SetValue(percent);
    // The fill takes a fraction, not a percentage: 25 on the 0 to 100 slider becomes 0.25. Without
    // a slider the same fraction is worked out directly.
    if (LevelFill) LevelFill->SetFillAmount(XpProgressBar ? XpProgressBar->normalizedValue() : percent / 100);
    // A name already on the label is kept, and the stored user name only fills an empty one.
    // Passing the label's own text back through ShowName still matters, because that sets the font
    // size again.
    if (UserNameTopPanel) ShowName(UserNameTopPanel->text.empty() ? PlayFabOperation::UserName() : UserNameTopPanel->text);
}

void LobbyTopPanel::OnNameChangeSuccess(const std::string& name) {
    // The networking client holds its own copy of the name, so it has to be told as well as the
    // label.
    net::Client::Get().SetNickName(name);
    ShowName(name);
}

void LobbyTopPanel::ShowName(const std::string& name) {
    if (!UserNameTopPanel) return;
    UserNameTopPanel->SetText(name, true);
    // Names run to 20 letters; a long one gets a smaller size so it stays on its line.
    std::size_t letters = 0;
    // Counts letters, not bytes: in UTF-8 every byte after a letter's first has the form 10xxxxxx
    // and is skipped. A Persian letter takes two bytes, so counting bytes would shrink a
    // ten-letter Persian name as if it had twenty.
    for (unsigned char ch : name) letters += (ch & 0xC0) != 0x80;
    // Above 13 letters the size falls in proportion: 20 letters give 22 * 13 / 20 = 14.3. The
    // floor of 13 takes over from 23 letters on.
    UserNameTopPanel->fontSize = letters > NameLetters ? std::max(13.0f, NameSize * NameLetters / letters) : NameSize;
}

void LobbyTopPanel::MyMembershipCallback(const std::string& old_group, const std::string& new_group,
                                         const std::string& group) {
    social::RizaDuzi* hub = social::RizaDuzi::Instance();
    // Only two changes count: from no clan to a clan, and from a clan to none. If both names are
    // set or both are empty, nothing happens.
    if (old_group.empty() && !new_group.empty()) {
        if (ClanPanel) ClanPanel->SetActive(false);
        if (MessageDialog)
            MessageDialog->Show("", TextFormat::Format(Words().Translate("ClanSuccessfullyJoined"), {new_group}));
        // The messages show the clan's name, but the channel is chosen by the separate group
        // value.
        if (hub) hub->JoinChannel(group);
    } else if (!old_group.empty() && new_group.empty()) {
        if (ClanPanel) ClanPanel->SetActive(false);
        if (ErrorDialog) ErrorDialog->Show("", TextFormat::Format(Words().Translate("ClanKicked"), {old_group}));
        if (hub) hub->LeaveChannel(group);
    }
}

void LobbyTopPanel::OnClanCreated() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    social::RizaDuzi* hub = social::RizaDuzi::Instance();
    // The callback's own arguments are ignored and the gateway's state decides. It must therefore
    // already hold the new group when the callback is raised, or no channel is joined.
    if (gw && hub && gw->HasJoinedClan()) hub->JoinChannel(gw->GetMyGroupId());
}

void LobbyTopPanel::NewGroupApplications(std::size_t applications, bool show_notifications) {
    PlayFabGateway* gw = PlayFabGateway::Get();
    // Applications concern admins and officers only. For others, or when notices are not wanted,
    // the badge is left as it is.
    if (!show_notifications || !gw || !(gw->IsAdmin() || gw->IsOfficer())) return;
    if (ApplyNumber) ApplyNumber->text = std::to_string(applications);
    // An empty list hides the badge and its number, so a count of 0 is not displayed.
    const bool any = applications > 0;
    if (ClanNotifications) ClanNotifications->SetActive(any);
    if (ApplyNotification) ApplyNotification->SetActive(any);
}

void LobbyTopPanel::OnExitClick() { gameObject()->app().Quit(); }

// The phrase is a translation key, and the level fills the placeholder in the translated text.
void LobbyTopPanel::Refuse(const std::string& phrase, int level) {
    if (ErrorDialog) ErrorDialog->Show("", TextFormat::Format(Words().Translate(phrase), {std::to_string(level)}));
}

void LobbyTopPanel::OnVIPClick() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    // A maximum level of 1 is refused and 2 passes. Without a gateway the level is unknown and
    // counts as too low. The test uses the maximum level, not the current one shown in the header.
    if (!gw || gw->GetMaxLevel() < VipLevel) return Refuse("YoungForVIP", VipLevel);
    if (VipPanel) VipPanel->SetActive(true);
}

void LobbyTopPanel::OnStoreClick() {
    if (StoreObject) StoreObject->SetActive(true);
}

void LobbyTopPanel::OnClanClick() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    // The same gate as for VIP, with a higher bar: level 4 is refused with a message naming 5.
    if (!gw || gw->GetMaxLevel() < ClanLevel) return Refuse("YoungForJoiningClan", ClanLevel);
    if (ClanPanel) ClanPanel->SetActive(true);
}

void LobbyTopPanel::Open(const std::string& url) const {
    if (url.empty()) {
        engine::Debug::LogWarning("No page set for this button");
        return;
    }
    // Without an OpenURL function the address is only logged, so the buttons can be tried where no
    // browser is connected.
    if (OpenURL) OpenURL(url);
    else engine::Debug::Log("Open " + url);
}

// Each game has its own Telegram page, while the Discord page is shared by both.
void LobbyTopPanel::OnTelegramClick() { Open(Utils::IsItShelem() ? TelegramURLShelem : TelegramURLHokm); }

void LobbyTopPanel::OnDiscordClick() { Open(DiscordURL); }

std::string LobbyTopPanel::ShareSubject() const { return "Join me in Tavorn\n"; }

std::string LobbyTopPanel::ShareText() const {
    // StorePage goes under the Android heading and OtherStorePage under iOS, so swapping the two
    // settings would send players to the wrong store.
    return "Join me play " + Utils::GetCurrentGame() + " in Tavorn\n\nAndroid:\n" + StorePage + "\niOS:\n" + OtherStorePage;
}

void LobbyTopPanel::Share() {
    // Captures nothing from the panel, so the share sheet may answer after the panel is gone.
    const ShareDone done = [](const std::string& result, const std::string& target) {
        engine::Debug::Log("Share result: " + result + ", selected app: " + target);
    };
    if (!ShareSheet) {
        engine::Debug::LogWarning("No share sheet on this device");
        return;
    }
    ShareSheet(ShareSubject(), ShareText(), done);
}
