#pragma once
// The account screens' component of the lobby: e-mail sign-in, guest sign-in, registration of an
// e-mail address with a code the service mails and checks, password recovery with the code the
// service mails, and the administrator notices. It also starts and restarts the networking
// connection: every successful backend sign-in while it is active ends in a networking sign-in.
//
// The app never draws, sees or keeps a verification code: the service draws it, binds it to the
// address and this player, lets it expire and counts the tries and the mails.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class LobbyMainPanel;
class Localization;
namespace engine {
class GameObject;
}
namespace ui {
class InputField;
class NotificationDialog;
}  // namespace ui

class Authentication : public engine::Component {
public:
    // Whether this build honours the test switches below; a release build never does.
#ifdef NDEBUG
    static constexpr bool TestSwitchesHonoured = false;
#else
    static constexpr bool TestSwitchesHonoured = true;
#endif
    static constexpr int MinimumPasswordLength = 6;
    // Wrong codes shown as such before the player is sent back for a new one.
    static constexpr int WrongCodesAllowed = 3;

    // ---- scene references and settings ----
    Localization* Translator = nullptr;  // null: the app's translation asset
    LobbyMainPanel* MainPanel = nullptr;
    engine::Ref<ui::NotificationDialog> ErrorDialog, MessageDialog;
    // The administrator's mail address (a setting).
    std::string AdminEmail;
    // Debug builds only: with TestCode set, an address ending with TestDomain (or every address
    // with FakeEmail) asks the service for that fixed code instead of a mailed one. The service
    // honours it only when it runs with test codes allowed.
    std::string TestDomain;
    bool FakeEmail = false;
    std::string TestCode;

    engine::Ref<engine::GameObject> RoomListPanel, EmailRegistrationPanel, EmailLoginPanel, CodePanel, FEmailPanel;
    // The second step of the recovery: the mailed code and the new password.
    engine::Ref<engine::GameObject> ResetPasswordPanel;
    engine::Ref<ui::InputField> LEmailInput, LPassword;
    engine::Ref<ui::InputField> REmailInput, RPassword, RTokenCode;
    engine::Ref<ui::InputField> FEmailInput, FTokenCode, FPassword;
    int attempts = 0;

    // ---- buttons ----
    void OnGuestButtonClicked();
    void LoadLoginEmail();
    void LoadRegisterEmail();
    void LoadForgetPassword();
    void OnEmailLoginClicked();
    void OnLoginPanelBackButtonClicked();
    void OnEmailRegisterClicked();
    void OnVerifyCodeClicked();
    void OnForgetPasswordEmailClicked();
    // The recovery's second step: the mailed code and a new password go to the service.
    void OnResetPasswordClicked();
    // Back from the registration or code panel to the table list (the connection stayed).
    void OnRegisterPanelBackButtonClicked();
    // The recovery request's outcome, as the service answered it.
    void OnResetPasswordSuccess(bool sent);

    // Nickname from the gateway (a random "Player NNNN" without one), then back to the lobby
    // when connected, else a connection.
    void LoginIntoPhotonNetwork();
    // Connects with the game's app version and the title data's region; the service takes the
    // player's id from the backend session.
    void ConnectToServer();
    // A notice to the administrator with the subject "Information"; nothing without an address.
    void SendAdminEmail(const std::string& message);
    void SendAdminEmail(const std::string& subject, const std::string& body);

    // Whether the fixed test code stands for a mailed one for this address (never in release).
    bool UsesTestCode(const std::string& email) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Localization& Words() const;
    void ShowError(const std::string& text);
    void ShowInfo(const std::string& text);
    void SwitchTo(const engine::Ref<engine::GameObject>& panel, const std::string& trigger);
    // Asks the service to mail a code to the address; the code panel opens once it did.
    void SendTokenWithEmail(const std::string& email);
    void BackToRegistration();
    // The address whose recovery code was asked for.
    std::string recoveryEmail_;
    std::uint64_t loginHandler_ = 0, resetHandler_ = 0;
};
