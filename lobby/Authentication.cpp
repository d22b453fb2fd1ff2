/*
 * Runs the sign-in, registration and password recovery flows behind the lobby's account panels.
 * Each click handler reads its entries, refuses bad input with a translated error, and passes the
 * rest to PlayFabGateway, whose callbacks move on to the next panel. OnEnable subscribes to the
 * gateway's login and reset events, so a successful login continues into LoginIntoPhotonNetwork,
 * which renews the lobby session or connects. Between steps, attempts counts wrong registration
 * codes and recoveryEmail_ keeps the address a reset was requested for.
 */
#include "lobby/Authentication.h"

#include "backend/PlayFabGateway.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/util/Utils.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"

namespace {

// An unset field reads as empty text, so the handlers report it as missing input.
std::string TextOf(const engine::Ref<ui::InputField>& field) { return field ? field->text() : std::string(); }

void Clear(const engine::Ref<ui::InputField>& field) {
    if (field) field->SetText("");
}

// The size test comes first because the subtraction would wrap on a shorter text. An empty end
// matches any text, so callers must rule it out.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Counts UTF-8 characters rather than bytes by skipping continuation bytes, which have the form
// 10xxxxxx. "é" is 0xC3 0xA9: the first byte counts, the second masks to 0x80 and does not, giving
// 1. Password minimums thus mean the same in any script.
int CodePoints(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Strips spaces and tabs at both ends only: " a b " has b = 1 and e = 3, giving "a b". Blank text
// gives an empty string, which the callers treat as missing.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

Localization& Authentication::Words() const { return Translator ? *Translator : Localization::Default(); }

void Authentication::ShowError(const std::string& text) {
    if (ErrorDialog) ErrorDialog->Show("", text);
}

void Authentication::ShowInfo(const std::string& text) {
    if (MessageDialog) MessageDialog->Show("", text);
}

// Does nothing if either the main panel or the target is unset.
void Authentication::SwitchTo(const engine::Ref<engine::GameObject>& panel, const std::string& trigger) {
    if (MainPanel && panel) MainPanel->SetActivePanel(panel->name, trigger);
}

void Authentication::OnEnable() {
    // Normally set by the panel builder; the singleton is a fallback.
    if (!MainPanel) MainPanel = LobbyMainPanel::Instance();
    if (auto* gw = PlayFabGateway::Get()) {
        engine::Ref<Authentication> self(this);
        // The id is kept so that OnDisable can remove exactly this handler; 0 stands for no
        // subscription.
        loginHandler_ = gw->LoginSuccessCallBack.Add([self] {
            if (self) self->LoginIntoPhotonNetwork();
        });
        resetHandler_ = gw->ResetPasswordCallBack.Add([self](bool sent) {
            if (self) self->OnResetPasswordSuccess(sent);
        });
    }
}

void Authentication::OnDisable() {
    if (auto* gw = PlayFabGateway::Get()) {
        if (loginHandler_) gw->LoginSuccessCallBack.Remove(loginHandler_);
        if (resetHandler_) gw->ResetPasswordCallBack.Remove(resetHandler_);
    }
    // Cleared even when the gateway is gone, so a later OnDisable does not remove by a stale id.
    loginHandler_ = resetHandler_ = 0;
}

// ---- sign-in ----

void Authentication::OnGuestButtonClicked() {
    if (auto* gw = PlayFabGateway::Get()) gw->LoginGuest();
}

void Authentication::LoadLoginEmail() {
    if (MainPanel) {
        MainPanel->DisconnectNoReconnect();
        MainPanel->DeactivateMainMenuButtons();
    }
    // Also starts a fresh count of wrong codes.
    attempts = 0;
    SwitchTo(EmailLoginPanel, "None");
}

void Authentication::OnEmailLoginClicked() {
    // The address goes as typed; the service decides whether it names an account.
    const std::string email = TextOf(LEmailInput);
    const std::string password = TextOf(LPassword);
    if (email.empty()) return ShowError(Words().Translate(TranslateKey::ErrorEmailRequired));
    if (password.empty()) return ShowError(Words().Translate(TranslateKey::ErrorPasswordRequired));
    // A password below the minimum is answered as wrong credentials without asking the service;
    // the registration and reset handlers say it is too weak instead.
    if (CodePoints(password) < MinimumPasswordLength)
        return ShowError(Words().Translate(TranslateKey::ErrorInvalidCredentials));
    if (auto* gw = PlayFabGateway::Get()) gw->LoginEmail(email, password);
}

void Authentication::OnLoginPanelBackButtonClicked() {
    // LoadLoginEmail called DisconnectNoReconnect on the way in, so going back has to start the
    // networking sign-in again.
    LoginIntoPhotonNetwork();
    SwitchTo(RoomListPanel, "");
}

// ---- registration ----

void Authentication::LoadRegisterEmail() {
    SwitchTo(EmailRegistrationPanel, "None");
    if (MainPanel) MainPanel->DeactivateMainMenuButtons();
}

void Authentication::OnRegisterPanelBackButtonClicked() {
    if (MainPanel) MainPanel->TriggerMenu = "Right";
    SwitchTo(RoomListPanel, "");
    if (MainPanel) MainPanel->ActivateMainMenuButtons();
}

void Authentication::OnEmailRegisterClicked() {
    const std::string email = TextOf(REmailInput);
    const std::string password = TextOf(RPassword);
    // Unlike sign-in, registration checks the form of the address before a code is mailed to it.
    if (!Utils::IsValidEmail(email)) return ShowError(Words().Translate(TranslateKey::ErrorInvalidEmail));
    if (password.empty()) return ShowError(Words().Translate(TranslateKey::ErrorPasswordRequired));
    if (CodePoints(password) < MinimumPasswordLength) return ShowError(Words().Translate(TranslateKey::ErrorWeakPassword));
    SendTokenWithEmail(email);
}

// True only with TestSwitchesHonoured on and a TestCode set, and then for FakeEmail or an address
// ending in TestDomain. The empty test on TestDomain is needed because EndsWith would otherwise
// match every address. When false, SendTokenWithEmail passes an empty code.
bool Authentication::UsesTestCode(const std::string& email) const {
    if (!TestSwitchesHonoured || TestCode.empty()) return false;
    return FakeEmail || (!TestDomain.empty() && EndsWith(email, TestDomain));
}

void Authentication::SendTokenWithEmail(const std::string& email) {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    engine::Ref<Authentication> self(this);
    // The code panel opens only once the service has a code for the address: a refused or
    // failed request (too many mails, offline) is told by the gateway and keeps this panel.
    gw->SendVerificationCode(
        email,
        [self](bool sent) {
            if (!self || !sent) return;
            // A new code makes the old entry useless and earns a fresh count of tries.
            Clear(self->RTokenCode);
            self->SwitchTo(self->CodePanel, "");
            self->attempts = 0;
        },
        UsesTestCode(email) ? TestCode : std::string());
}

// Leaves the typed address and password in place, so a new code can be requested straight away.
void Authentication::BackToRegistration() {
    ShowError(Words().Translate(TranslateKey::ErrorFailedAuthenticate));
    if (MainPanel) MainPanel->TriggerMenu = "Right";
    SwitchTo(EmailRegistrationPanel, "");
}

void Authentication::OnVerifyCodeClicked() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    const std::string email = TextOf(REmailInput);
    const std::string code = TextOf(RTokenCode);
    engine::Ref<Authentication> self(this);
    // The address is captured by value, so the one registered is the one that was checked, even if
    // the entry changes before the answer. The password is read only when the answer arrives.
    gw->CheckVerificationCode(email, code, [self, email](bool verified, int left) {
        Authentication* me = self.get();
        if (!me) return;
        if (verified) {
            // Fetched again rather than captured, since the gateway may be gone by the time the
            // answer comes.
            PlayFabGateway* gw = PlayFabGateway::Get();
            if (!gw) return;
            engine::Ref<LobbyMainPanel> lobby(me->MainPanel);
            gw->RegisterEmail(email, TextOf(me->RPassword), [lobby] {
                if (lobby) lobby->ActivateMainMenuButtons();
            });
            return;
        }
        if (left < 0) return;  // not checked; the gateway told why
        // Only a code that was really checked counts. Were WrongCodesAllowed 3, the first three
        // wrong codes would show ErrorWrongCode and the fourth would go back to registration, or
        // sooner if left reaches 0.
        ++me->attempts;
        // The service's own count ends the code too: then a new one must be asked for.
        if (left == 0 || me->attempts > WrongCodesAllowed) return me->BackToRegistration();
        me->ShowError(me->Words().Translate(TranslateKey::ErrorWrongCode));
    });
}

// ---- password recovery ----

void Authentication::LoadForgetPassword() { SwitchTo(FEmailPanel, ""); }

void Authentication::OnForgetPasswordEmailClicked() {
    const std::string email = Trim(TextOf(FEmailInput));
    if (email.empty()) return ShowError(Words().Translate(TranslateKey::ErrorEmailRequired));
    // Kept apart from the entry, so the code is later sent with the address it was requested for,
    // whatever the entry says by then.
    recoveryEmail_ = email;
    if (auto* gw = PlayFabGateway::Get()) gw->ResetPassword(email);
}

void Authentication::OnResetPasswordSuccess(bool sent) {
    // A failed request was told by the gateway; only a request the service took says "sent".
    if (!sent) return;
    ShowInfo(Words().Translate(TranslateKey::EmailSent));
    Clear(FTokenCode);
    Clear(FPassword);
    SwitchTo(ResetPasswordPanel, "");
}

void Authentication::OnResetPasswordClicked() {
    const std::string code = Trim(TextOf(FTokenCode));
    const std::string password = TextOf(FPassword);
    // An empty code is refused here with the wrong-code message, without a request.
    if (code.empty()) return ShowError(Words().Translate(TranslateKey::ErrorWrongCode));
    if (password.empty()) return ShowError(Words().Translate(TranslateKey::ErrorPasswordRequired));
    if (CodePoints(password) < MinimumPasswordLength) return ShowError(Words().Translate(TranslateKey::ErrorWeakPassword));
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    engine::Ref<Authentication> self(this);
    const std::string email = recoveryEmail_;
    // On success the user is not signed in: the login panel opens with the address filled in and
    // the password left to type. On failure the panel and its entries stay as they are.
    gw->ResetPasswordWithCode(email, code, password, [self, email](bool changed) {
        if (!self || !changed) return;
        self->ShowInfo(self->Words().Translate("PasswordChanged"));
        if (self->LEmailInput) self->LEmailInput->SetText(email);
        Clear(self->LPassword);
        Clear(self->FTokenCode);
        Clear(self->FPassword);
        if (self->MainPanel) self->MainPanel->TriggerMenu = "Right";
        self->SwitchTo(self->EmailLoginPanel, "");
    });
}

// ---- networking sign-in ----

void Authentication::LoginIntoPhotonNetwork() {
    // Also reached while already connected, so it acts on the client's state: it leaves a room,
    // leaves and rejoins a lobby, or joins one if ready. Connected but not yet ready, it only sets
    // the nickname; unconnected, it goes on to ConnectToServer.
    net::Client& client = net::Client::Get();
    const std::string name = PlayFabOperation::UserName();
    client.SetNickName(name.empty() ? Utils::GetRandomName(10000) : name);
    engine::Debug::Log(std::string("Networking client state: ") + net::ToString(client.State()));
    if (client.IsConnected()) {
        if (client.InRoom()) {
            client.LeaveRoom();
        } else if (client.InLobby()) {
            // Set before leaving, so the flag is already in place when the client reports that it
            // left.
            if (LobbyMainPanel* lobby = LobbyMainPanel::Instance()) lobby->AutoRejoinLobby = true;
            client.LeaveLobby();
        } else if (client.IsConnectedAndReady()) {
            if (LobbyMainPanel* lobby = LobbyMainPanel::Instance()) lobby->JoinLobby();
            else client.JoinLobby();
        }
        return;
    }
    ConnectToServer();
}

void Authentication::ConnectToServer() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    // The gateway's region wins when it has one; otherwise, or without a gateway, the default is
    // used.
    const std::string region = gw && !gw->PhotonRegion.empty() ? gw->PhotonRegion : PlayFabGateway::DefaultRegion;
    engine::Debug::Log("Connecting to the networking service in region " + region);
    net::AppSettings settings;
    settings.AppVersion = Utils::AppVersion();
    settings.FixedRegion = region;
    if (!net::Client::Get().ConnectUsingSettings(settings))
        engine::Debug::LogWarning("The networking connection could not be started");
}

// ---- administrator notices ----

void Authentication::SendAdminEmail(const std::string& message) { SendAdminEmail("Information", message); }

void Authentication::SendAdminEmail(const std::string& subject, const std::string& body) {
    // Without an address the notice is dropped, and only its subject reaches the log, not the
    // body.
    if (AdminEmail.empty()) {
        engine::Debug::LogWarning("Administrator notice not mailed (no address set): " + subject);
        return;
    }
    Utils::SendEmail(AdminEmail, subject, body, "", "");
}
