/*
 * Fills the settings panel from the gateway's player data whenever it is enabled, and handles its
 * buttons. Refresh sets LastNameInterval, on which DaysLeft, the countdown and the check in
 * OnEditName depend. A name change runs from OnEditName through OnNameSubmitted to the gateway and
 * comes back through NameUpdateCallBack to OnNameChangeSuccess, which is heard only while the
 * panel is enabled. Most actions compare the player's highest level with a threshold and explain a
 * refusal in the error dialog.
 */
#include "economy/Settings.h"

#include <algorithm>
#include <exception>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/Costs.h"
#include "core/constants/Keys.h"
#include "core/constants/Levels.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Net.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/Text.h"
#include "platform/ui/widgets/Toggle.h"
#include "platform/web/LocalSettings.h"

using engine::Debug;

namespace {

constexpr int kMinimumNameLength = 6;
// From this highest level on, Refresh hides the recovery button. It equals the name length above
// only by value; the two are independent.
constexpr int kNoRecoveryLevel = 6;
// The date an account that never changed its name counts from.
constexpr const char* kNeverChanged = "2000-05-01";

void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

// Strips blanks at both ends and keeps those inside. Text of nothing but blanks gives an empty
// string.
std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Characters, not bytes: a Persian name counts its letters.
std::size_t CodePoints(const std::string& s) {
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx). A Persian letter
    // of the two bytes D8 B3 counts once: D8 & C0 is C0, while B3 & C0 is 80 and is skipped. Six
    // such letters take 12 bytes but count as 6.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

Localization& Settings::Words() const { return Translator ? *Translator : Localization::Default(); }

void Settings::Awake() {
    // Only a default: a quit action set beforehand is kept.
    if (!QuitApp) QuitApp = [] { engine::App::Current().Quit(); };
}

// The network client's name wins; the gateway's is used while that is empty, and without either
// the result is empty.
std::string Settings::CurrentNickName() const {
    const std::string& nick = net::Client::Get().NickName();
    if (!nick.empty()) return nick;
    PlayFabGateway* g = PlayFabGateway::Get();
    return g ? g->NickName : std::string();
}

void Settings::OnEnable() {
    PlayFabGateway* g = PlayFabGateway::Get();
    // The callback holds a bare `this`, so it is registered under this owner and OnDisable has to
    // remove it.
    if (g) g->NameUpdateCallBack.Add([this](const std::string& name) { OnNameChangeSuccess(name); }, this);
    Refresh();
}

void Settings::OnDisable() {
    if (PlayFabGateway* g = PlayFabGateway::Get()) g->NameUpdateCallBack.RemoveOwner(this);
}

void Settings::Refresh() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (UserName) UserName->text = CurrentNickName();
    if (ProfileImage && g) ImageManager::Default().UpdateProfilePic(ProfileImage.get(), g->PlayFabID);

    // The gateway's time is preferred to the device's clock, so the waiting time does not depend
    // on the device when a gateway exists.
    const auto now = g ? g->Now : Clock::now();
    std::string changed = g ? g->Data.PreviousNameChange : std::string();
    if (changed.empty()) changed = kNeverChanged;
    // A missing or unreadable date falls back to 2000-05-01, far beyond the 30 days of waiting, so
    // bad data does not lock the name.
    try {
        LastNameChange = Utils::ToUtc(changed);
    } catch (const std::exception&) {
        Debug::LogWarning("Unreadable last name change: " + changed);
        LastNameChange = Utils::ToUtc(kNeverChanged);
    }
    LastNameInterval = now - LastNameChange;
    if (g && g->FreeChangeName) {
        if (NameChangeDescription) NameChangeDescription->text = Words().Translate("NameChangeFree");
        SetShown(NameChangeCosts, false);
    } else {
        if (NameChangeDescription)
            NameChangeDescription->text = TextFormat::Format(Words().Translate("NameChangeWithMoney"), {std::to_string(GetNameLife())});
        SetShown(NameChangeCosts, true);
    }
    UpdateNameButtons();
    ShowLanguageFlags();
    if (g && g->Data.ReferralTo) SetShown(ReferralObjects, false);
    if (PlayerID && g && !g->PlayFabID.empty()) {
        // If the conversion of the ID throws, the ID is shown unconverted.
        try {
            PlayerID->text = Utils::DecodeEncodeID(g->PlayFabID, true);
        } catch (const std::exception&) {
            PlayerID->text = g->PlayFabID;
        }
    }
    if (VersionText) VersionText->text = "Version: " + Utils::AppVersion();
    if (g && MedalsParent) {
        // The medals may arrive after the panel is gone, so the answer goes through a Ref and
        // checks the parent again.
        engine::Ref<Settings> self(this);
        g->GetPlayerMedals(g->PlayFabID, [self](const std::vector<int>& medals) {
            if (!self || !self->MedalsParent) return;
            // The old medals are collected first, so that destroying them cannot disturb the list
            // being walked. Clearing them keeps repeated refreshes from piling medals up.
            std::vector<engine::GameObject*> old;
            for (const auto& child : self->MedalsParent->children()) old.push_back(child.get());
            for (auto* medal : old) engine::GameObject::Destroy(medal);
            // The slot runs on across the kinds and stops at 12. Counts {2, 0, 1} fill slots 0 and
            // 1 with the first kind and slot 2 with the third, which is moved by 68. A kind
            // without a prefab takes no slot.
            int slot = 0;
            for (std::size_t kind = 0; kind < medals.size() && kind < self->MedalPrefabs.size(); ++kind) {
                if (!self->MedalPrefabs[kind]) continue;
                for (int n = 0; n < medals[kind] && slot < 12; ++n, ++slot) {
                    auto* medal = engine::GameObject::Instantiate(self->MedalPrefabs[kind].get(), self->MedalsParent.get());
                    medal->SetActive(true);
                    if (auto* rt = medal->GetComponent<ui::RectTransform>()) rt->anchoredPosition.x += 34.0f * static_cast<float>(slot);
                }
            }
        });
    }
    // Set without notifying, so that showing the stored choice does not count as the player
    // changing it.
    if (PrePlayerToggle) PrePlayerToggle->SetIsOnWithoutNotify(gameObject()->app().prefs().HasKey(Keys::PrePlay));
    if (g && g->GetMaxLevel() >= kNoRecoveryLevel) SetShown(RecoveryButton, false);
}

// With a language other than these two, both flags stay as they are.
void Settings::ShowLanguageFlags() {
    const Language language = Words().CurrentLanguage;
    if (language == Language::Farsi) {
        SetShown(FarsiFlag, true);
        SetShown(EnglishFlag, false);
    } else if (language == Language::English) {
        SetShown(EnglishFlag, true);
        SetShown(FarsiFlag, false);
    }
}

// Whatever is not Farsi switches to Farsi. Refresh must follow, because the texts formatted in
// this class are written there.
void Settings::SwitchLanguage() {
    Words().UpdateLanguage(Words().CurrentLanguage == Language::Farsi ? static_cast<int>(Language::English)
                                                                      : static_cast<int>(Language::Farsi));
    Refresh();
}

// Days between two name changes: VIP members wait half as long, and without a gateway the longer
// time holds.
int Settings::GetNameLife() const {
    PlayFabGateway* g = PlayFabGateway::Get();
    return g && g->VipStatus() ? 15 : 30;
}

// Only full days count: 71 hours make 2 days, leaving 28 of 30. Once the time is over the result
// is 0 or negative, so callers test for `> 0`.
int Settings::DaysLeft() const {
    const auto days = std::chrono::duration_cast<std::chrono::hours>(LastNameInterval).count() / 24;
    return GetNameLife() - static_cast<int>(days);
}

void Settings::UpdateNameButtons() {
    if (!NameChangeDays) return;
    const int left = DaysLeft();
    std::string pattern = Words().Translate(TranslateKey::NameChangeDays);
    // English gets its plural by an "s" at the end of the pattern, so the pattern must end in the
    // counted word. One day keeps the singular, and with no days left the text is cleared.
    if (left > 1 && Words().CurrentLanguage == Language::English) pattern += "s";
    else if (left <= 0) {
        NameChangeDays->text.clear();
        return;
    }
    NameChangeDays->text = TextFormat::Format(pattern, {std::to_string(left)});
}

void Settings::ShowError(const std::string& text) {
    if (ErrorDialog) ErrorDialog->Show("", text);
}

void Settings::OnEditName() {
    PlayFabGateway* g = PlayFabGateway::Get();
    const int level = g ? g->GetMaxLevel() : 0;
    if (level < Levels::ChangeName) {
        ShowError(TextFormat::Format(Words().Translate("YoungForChangeName"), {std::to_string(Levels::ChangeName)}));
        return;
    }
    // The level is checked before the waiting time, so a player below it is told about the level
    // even if days remain too.
    if (const int left = DaysLeft(); left > 0) {
        ShowError(TextFormat::Format(Words().Translate("CantChangeName"), {std::to_string(left)}));
        return;
    }
    if (UserNameInput) UserNameInput->SetText(CurrentNickName());
    SetShown(NamePanel, true);
}

void Settings::OnNameSubmitted() {
    PlayFabGateway* g = PlayFabGateway::Get();
    const std::string name = Trimmed(UserNameInput ? UserNameInput->text() : std::string());
    // An unchanged name closes the panel before the coins are looked at, so it needs none.
    if (name == CurrentNickName()) {
        SetShown(NamePanel, false);
        return;
    }
    const bool free = g && g->FreeChangeName;
    // No gateway counts as not enough coins. From level 2 on the player is led to the coin
    // confirmation if there is one; otherwise only the error appears.
    if (!free && (!g || g->Data.Coin < Costs::ChangeName)) {
        if (g && g->GetMaxLevel() >= 2 && GoToCoinConfirmation) GoToCoinConfirmation->SetActive(true);
        else ShowError(Words().Translate("NotEnoughCoin"));
        return;
    }
    // The name panel closes only when the name is long enough; after the error below it stays open
    // for another try.
    if (CodePoints(name) >= static_cast<std::size_t>(kMinimumNameLength)) {
        SetShown(NamePanel, false);
        if (g) g->UpdateNameInGame(name, false);
        return;
    }
    ShowError(TextFormat::Format(Words().Translate(TranslateKey::ErrorMinimumNameLength), {std::to_string(kMinimumNameLength)}));
}

void Settings::OnNameChangeSuccess(const std::string& name) {
    if (UserName) UserName->text = name;
    // An interval of zero makes DaysLeft return the full waiting time, so the countdown restarts
    // at once, without a Refresh.
    LastNameInterval = Clock::duration::zero();
    UpdateNameButtons();
}

void Settings::ShowErrorForNameChange() {
    const int left = DaysLeft();
    std::string pattern = Words().Translate(TranslateKey::ErrorChangeName);
    if (left > 1 && Words().CurrentLanguage == Language::English) pattern += "s";
    ShowError(TextFormat::Format(pattern, {std::to_string(left)}));
}

// Refresh tests only whether the key exists, so switching off deletes it instead of storing
// "false".
void Settings::AllowPrePlayForCard(bool status) {
    auto& prefs = gameObject()->app().prefs();
    if (status) prefs.SetString(Keys::PrePlay, "true");
    else prefs.DeleteKey(Keys::PrePlay);
    prefs.Save();
}

void Settings::CopyPlayerID() {
    if (!PlayerID) return;
    Utils::CopyToClipboard(PlayerID->text);
    if (MessageDialog) MessageDialog->Show("", Words().Translate(TranslateKey::PlayerIDCopy));
}

void Settings::MuteSound(bool status) {
    if (auto* audio = AudioManger::instance()) audio->MakeMuteSound(status);
}

void Settings::MuteMusic(bool status) {
    if (auto* audio = AudioManger::instance()) audio->MakeMuteMusic(status);
}

void Settings::OnReferralClick() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (g && g->GetMaxLevel() >= Levels::Referral) {
        if (OpenReferralPanel) OpenReferralPanel();
        gameObject()->SetActive(false);
        return;
    }
    ShowError(TextFormat::Format(Words().Translate(TranslateKey::ReferralNotActiveYet), {std::to_string(Levels::Referral)}));
}

void Settings::OnGameRulesClick() {
    // The field comes first, then the local setting. The paths added below begin with a slash, so
    // the site is expected without one at its end.
    std::string site = RulesSite;
    if (site.empty()) site = web::LocalSettings::Get("CARDTABLE_RULES_SITE", "rules_site").value_or("");
    if (site.empty()) {
        Debug::LogWarning("No rules site is set up");
        return;
    }
    const std::string url = site + (Utils::IsItShelem() ? "/shelemrules/" : "/hokmrules/");
    if (OpenURL) OpenURL(url);
    else Debug::Log("Open " + url);
}

void Settings::OnEditImageClick() {
    PlayFabGateway* g = PlayFabGateway::Get();
    if (g && g->GetMaxLevel() >= Levels::ProfilePicture) {
        gameObject()->SetActive(false);
        SetShown(ProfilePicturePanel, true);
        return;
    }
    ShowError(TextFormat::Format(Words().Translate("ProfilePictureLevel"), {std::to_string(Levels::ProfilePicture)}));
}

void Settings::DeleteMyAccount() {
    PlayFabGateway* g = PlayFabGateway::Get();
    // The flag blocks a second request while one is under way; the answer resets it, so a refused
    // deletion can be tried again.
    if (!g || deleting_) return;
    deleting_ = true;
    engine::Ref<Settings> self(this);
    // The app is captured separately because the answer may come after this panel is destroyed,
    // when neither gameObject() nor QuitApp can be reached.
    engine::App* app = &gameObject()->app();
    // This device forgets the account only once the service marked it: a refused or lost request
    // leaves the player signed in here, told by the gateway's failure message.
    g->DeleteMyAccount([self, app, g](bool deleted) {
        if (self) self->deleting_ = false;
        if (!deleted) return;
        g->ForgetDeviceAccount();
        if (self && self->QuitApp) self->QuitApp();
        else app->Quit();
    });
}

std::string Settings::PingLine(int ms) { return "Ping: " + std::to_string(ms); }

// The limits belong to the slower side: 299 is green, 300 and 499 are yellow, 500 is red.
engine::Color Settings::PingColour(int ms) {
    if (ms < 300) return {0, 1, 0, 1};
    if (ms < 500) return {1, 0.92156863f, 0.015686275f, 1};
    return {1, 0, 0, 1};
}

void Settings::Update() {
    if (!PingText) return;
    const int ms = net::Client::Get().GetPing();
    PingText->text = PingLine(ms);
    PingText->color = PingColour(ms);
}
