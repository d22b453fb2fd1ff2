#pragma once
// The settings page, which is also the player's own profile page: name (with the rename rules:
// level, waiting period, price, length), picture, player code, version, medals and ping; it leads
// to the picture panel, the referral entry, the rules page and the account's deletion, and holds
// the language flags, the pre-play switch and the sound switches.
//
// A paid rename is charged by the service together with the change; the page only checks what it
// can tell the player before asking.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class Localization;
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class InputField;
class NotificationDialog;
class Text;
class Toggle;
}  // namespace ui

class Settings : public engine::Cloneable<Settings> {
public:
    using Clock = std::chrono::system_clock;

    Localization* Translator = nullptr;  // null: the app's translation asset
    Clock::time_point LastNameChange{};
    Clock::duration LastNameInterval{};

    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<ui::NotificationDialog> MessageDialog;
    engine::Ref<ui::Text> UserName;
    engine::Ref<ui::InputField> UserNameInput;
    engine::Ref<engine::GameObject> NamePanel;
    engine::Ref<ui::Text> NameChangeDays;
    engine::Ref<ui::Text> NameChangeDescription;
    engine::Ref<engine::GameObject> NameChangeCosts;
    engine::Ref<ui::Image> ProfileImage;
    engine::Ref<engine::GameObject> ProfilePicturePanel;
    engine::Ref<ui::Text> PlayerID;
    engine::Ref<ui::Text> VersionText;
    engine::Ref<ui::Text> PingText;
    engine::Ref<engine::GameObject> EnglishFlag;
    engine::Ref<engine::GameObject> FarsiFlag;
    engine::Ref<engine::GameObject> ReferralObjects;
    engine::Ref<engine::GameObject> RecoveryButton;
    engine::Ref<ui::Toggle> PrePlayerToggle;
    engine::Ref<engine::GameObject> GoToCoinConfirmation;
    engine::Ref<engine::GameObject> MedalsParent;
    std::vector<engine::Ref<engine::GameObject>> MedalPrefabs;

    // What the page opens outside itself; an empty one is skipped.
    std::function<void()> OpenReferralPanel;
    std::function<void(const std::string&)> OpenURL;
    // Leaves the app once the service took the deletion (default: the app quits).
    std::function<void()> QuitApp;
    // The rules pages' site, without a trailing slash; empty: the installation's setting.
    std::string RulesSite;

    void OnEditName();
    void OnNameSubmitted();
    void ShowErrorForNameChange();
    void AllowPrePlayForCard(bool status);
    void CopyPlayerID();
    void MuteSound(bool status);
    void MuteMusic(bool status);
    void OnReferralClick();
    void OnGameRulesClick();
    void OnEditImageClick();
    // The service marks the account; only its yes clears this device and leaves the app.
    void DeleteMyAccount();
    void OnNameChangeSuccess(const std::string& name);
    // The flag shown is the language in use; pressing it switches to the other one.
    void SwitchLanguage();

    // 15 days for a VIP player, else 30.
    int GetNameLife() const;
    // Waiting period minus the whole days since the last rename.
    int DaysLeft() const;
    void UpdateNameButtons();
    // "Ping: {0}" and its colour for a ping time in milliseconds.
    static std::string PingLine(int ms);
    static engine::Color PingColour(int ms);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // True while a deletion waits for the service's answer.
    bool Deleting() const { return deleting_; }

private:
    Localization& Words() const;
    std::string CurrentNickName() const;
    void Refresh();
    void ShowLanguageFlags();
    void ShowError(const std::string& text);
    bool deleting_ = false;
};
