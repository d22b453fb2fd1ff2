/*
 * Builds the lobby's account screens and wires their buttons to Authentication and
 * TransferAccount. Register hands Build to LobbyScene; Build shares the lobby's dialogs with
 * Authentication, runs one builder per group of screens, then adds the home menu entry, the
 * openers and the incoming transfer offer. The builders store the widgets they make in fields of
 * the two components, whose methods read them when a button is clicked. Handlers capture an
 * engine::Ref and test it before use instead of holding a raw pointer. BuildAccountPanel has to
 * run before BuildTransferPopup, because it creates the TransferAccount that the pop-up is
 * attached to.
 */
#include "lobby/AccountPanels.h"

#include <memory>

#include "backend/PlayFabGateway.h"
#include "economy/ScreenKit.h"
#include "lobby/Authentication.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/TransferAccount.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UI.h"

namespace {

using namespace ScreenKit;
using Ref = engine::Ref<engine::GameObject>;

// Shared by the switched panels, whose offsets are tuned to the height of 500: a button 45 above
// the bottom edge lies 455 below the top, clear of the lowest entry, at 290 on the reset panel. A
// smaller height moves the bottom row up into the entries.
constexpr engine::Vec2 kPanelSize{660, 500};

// A panel of the lobby's switch, hidden until switched to.
engine::GameObject* SwitchedPanel(LobbyBuildContext& c, const std::string& name, const std::string& title) {
    engine::GameObject* panel = TableScene::Panel(c.content, name, {0.5f, 0.5f}, {0, 0}, kPanelSize, Style());
    Words(panel, "Title", {0.5f, 1}, {0, -40}, {620, 44}, title, 28, true);
    panel->SetActive(false);
    // Panels are switched by object name, so the name given here has to match the literal Build
    // passes to SetActivePanel for "AccountPanel". The other panels are opened through their
    // stored reference's name.
    c.lobby.AddPanel(panel);
    return panel;
}

// A caption above a one-line entry.
ui::InputField* Field(engine::GameObject* parent, const std::string& name, float y, const std::string& caption,
                      ui::ContentType type) {
    // Centred: it reads right in both directions.
    Words(parent, name + "Caption", {0.5f, 1}, {0, y}, {460, 30}, caption, 20);
    // The entry sits 40 below its caption: a y of -100 puts the caption at -100 and the entry at
    // -140. Stacked fields are therefore spaced 100 apart.
    auto* field = Rect(name, parent, {0.5f, 1}, {0, y - 40}, {460, 50})->AddComponent<ui::InputField>();
    field->contentType = type;
    // A general limit; the two code entries lower it to 6 and 10 after this returns.
    field->characterLimit = 100;
    return field;
}

// A paragraph under the title.
ui::Text* Note(engine::GameObject* parent, const std::string& phrase, float y = -95) {
    return Words(parent, "Note", {0.5f, 1}, {0, y}, {600, 60}, phrase, 20);
}

// Anchored to the bottom edge, so a positive y moves up, whereas buttons made with WordButton
// directly in these panels hang from the top with a negative y.
template <class Fn>
ui::Button* Action(engine::GameObject* parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size,
                   const std::string& phrase, Fn fn) {
    return WordButton(parent, name, {0.5f, 0}, pos, size, phrase, std::move(fn));
}

// Hands the new TransferAccount back through the transfer parameter, since its button lives on
// this panel while its pop-up is built later on the overlay.
void BuildAccountPanel(LobbyBuildContext& c, TransferAccount*& transfer) {
    Authentication& a = c.accounts;
    engine::Ref<Authentication> auth(&a);
    engine::Ref<LobbyMainPanel> lobby(&c.lobby);
    engine::GameObject* panel = SwitchedPanel(c, "AccountPanel", "ProfileAccount");
    Note(panel, "SecureAccountMessage");
    transfer = panel->AddComponent<TransferAccount>();
    engine::Ref<TransferAccount> t(transfer);
    // Running offset of the button column. Four entries at steps of 68 land at -160, -228, -296
    // and -364 and leave y at -432, so the days label goes to -412, just above the Back button at
    // -455. A fifth entry would push the label down to -480, onto that button.
    float y = -160;
    struct Entry {
        const char* name;
        const char* phrase;
        std::function<void()> fn;
    };
    const Entry entries[] = {
        {"EmailLoginButton", "EmailSignIn", [auth] { if (auth) auth->LoadLoginEmail(); }},
        {"EmailRegisterButton", "RegisterEmail", [auth] { if (auth) auth->LoadRegisterEmail(); }},
        {"GuestButton", "GuestSignIn", [auth] { if (auth) auth->OnGuestButtonClicked(); }},
        {"TransferAccountButton", "TransferAccount", [t] { if (t) t->OnTransferAccountClick(); }},
    };
    for (const Entry& e : entries) {
        WordButton(panel, e.name, {0.5f, 1}, {0, y}, {420, 56}, e.phrase, e.fn);
        y -= 68;
    }
    transfer->TransferAccountDays = Label(panel, "TransferAccountDays", {0.5f, 1}, {0, y + 20}, {600, 30}, "", 18);
    Action(panel, "AccountBackButton", {0, 45}, {200, 56}, "Back", [lobby] {
        if (!lobby) return;
        lobby->TriggerMenu = "Right";
        // Falls back to the literal name when the lobby has no RoomListPanel reference. The
        // one-argument call passes no trigger, so TriggerMenu is set before it, as in the other
        // Back handlers here that switch directly.
        lobby->SetActivePanel(lobby->RoomListPanel ? lobby->RoomListPanel->name : "RoomListPanel");
        // Undoes the DeactivateMainMenuButtons call made by openAccount on the way in.
        lobby->ActivateMainMenuButtons();
    });
}

// The fields stored here are what OnEmailLoginClicked reads. The address entry is of Standard type
// because that handler sends the text as typed.
void BuildLogin(LobbyBuildContext& c) {
    Authentication& a = c.accounts;
    engine::Ref<Authentication> auth(&a);
    engine::GameObject* panel = SwitchedPanel(c, "EmailLoginPanel", "EmailSignIn");
    a.EmailLoginPanel = Ref(panel);
    a.LEmailInput = Field(panel, "LEmailInput", -100, "Email", ui::ContentType::Standard);
    a.LPassword = Field(panel, "LPassword", -200, "Password", ui::ContentType::Password);
    WordButton(panel, "ForgotPasswordButton", {0.5f, 1}, {0, -318}, {460, 40}, "ForgotPassword", [auth] {
        if (auth) auth->LoadForgetPassword();
    });
    Action(panel, "LoginButton", {120, 45}, {220, 56}, "LobbySignIn", [auth] {
        if (auth) auth->OnEmailLoginClicked();
    });
    Action(panel, "LoginBackButton", {-120, 45}, {200, 56}, "Back", [auth] {
        if (auth) auth->OnLoginPanelBackButtonClicked();
    });
}

// Builds both steps of registration: address and password first, then the mailed code. The first
// panel's entries must keep their text while the second is shown, because OnVerifyCodeClicked
// reads the address and password from them again.
void BuildRegistration(LobbyBuildContext& c) {
    Authentication& a = c.accounts;
    engine::Ref<Authentication> auth(&a);
    engine::GameObject* panel = SwitchedPanel(c, "EmailRegistrationPanel", "RegisterEmail");
    a.EmailRegistrationPanel = Ref(panel);
    Note(panel, "SecureAccountMessage", -90);
    a.REmailInput = Field(panel, "REmailInput", -140, "Email", ui::ContentType::Standard);
    a.RPassword = Field(panel, "RPassword", -240, "Password", ui::ContentType::Password);
    Action(panel, "RegisterButton", {120, 45}, {220, 56}, "SendCode", [auth] {
        if (auth) auth->OnEmailRegisterClicked();
    });
    Action(panel, "RegisterBackButton", {-120, 45}, {200, 56}, "Back", [auth] {
        if (auth) auth->OnRegisterPanelBackButtonClicked();
    });

    engine::GameObject* code = SwitchedPanel(c, "CodePanel", "RegisterEmail");
    a.CodePanel = Ref(code);
    Note(code, "CodeVerificationMessage");
    a.RTokenCode = Field(code, "RTokenCode", -170, "Code", ui::ContentType::IntegerNumber);
    a.RTokenCode->characterLimit = 6;
    Action(code, "VerifyButton", {120, 45}, {220, 56}, "Verify", [auth] {
        if (auth) auth->OnVerifyCodeClicked();
    });
    engine::Ref<LobbyMainPanel> lobby(&c.lobby);
    Action(code, "CodeBackButton", {-120, 45}, {200, 56}, "Back", [auth, lobby] {
        // The registration panel is looked up at click time and tested first, since its name is
        // read through the reference.
        if (!auth || !lobby || !auth->EmailRegistrationPanel) return;
        lobby->TriggerMenu = "Right";
        lobby->SetActivePanel(auth->EmailRegistrationPanel->name);
    });
}

void BuildRecovery(LobbyBuildContext& c) {
    Authentication& a = c.accounts;
    engine::Ref<Authentication> auth(&a);
    engine::Ref<LobbyMainPanel> lobby(&c.lobby);
    // Makes a Back handler for a panel given as a pointer to a member of Authentication. The
    // member is read on the click, not now, so the handler follows whatever panel the field holds
    // then, and an unset field makes the click do nothing.
    auto back = [auth, lobby](engine::Ref<engine::GameObject> Authentication::*to) {
        return [auth, lobby, to] {
            if (!auth || !lobby || !((*auth).*to)) return;
            lobby->TriggerMenu = "Right";
            lobby->SetActivePanel(((*auth).*to)->name);
        };
    };
    engine::GameObject* ask = SwitchedPanel(c, "FEmailPanel", "ForgotPassword");
    a.FEmailPanel = Ref(ask);
    Note(ask, "RecoveryMessage");
    a.FEmailInput = Field(ask, "FEmailInput", -170, "Email", ui::ContentType::Standard);
    Action(ask, "SendRecoveryButton", {120, 45}, {220, 56}, "Send", [auth] {
        if (auth) auth->OnForgetPasswordEmailClicked();
    });
    Action(ask, "RecoveryBackButton", {-120, 45}, {200, 56}, "Back", back(&Authentication::EmailLoginPanel));

    // Second step of recovery, with no button leading to it: OnResetPasswordSuccess opens it once
    // the request was taken. Its Back button returns to the address panel, not to sign-in.
    engine::GameObject* reset = SwitchedPanel(c, "ResetPasswordPanel", "ForgotPassword");
    a.ResetPasswordPanel = Ref(reset);
    Note(reset, "RecoveryCodeMessage");
    // Takes letters as well as digits, unlike the registration code, which is an IntegerNumber
    // entry.
    a.FTokenCode = Field(reset, "FTokenCode", -150, "Code", ui::ContentType::Alphanumeric);
    a.FTokenCode->characterLimit = 10;
    a.FPassword = Field(reset, "FPassword", -250, "NewPassword", ui::ContentType::Password);
    Action(reset, "ResetPasswordButton", {120, 45}, {220, 56}, "Confirm", [auth] {
        if (auth) auth->OnResetPasswordClicked();
    });
    Action(reset, "ResetBackButton", {-120, 45}, {200, 56}, "Back", back(&Authentication::FEmailPanel));
}

// Fills TransferAccount's fields with a send dialog and a receive dialog under one root. The root
// hangs on the overlay and is not given to AddPanel, so it opens over the current panel rather
// than replacing it.
void BuildTransferPopup(LobbyBuildContext& c, TransferAccount& t) {
    engine::Ref<TransferAccount> self(&t);
    engine::GameObject* root = Rect("TransferAccountPanel", c.overlay, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    Dim(root, "TransferDim");
    t.TransferAccountPanel = Ref(root);
    // Shared by Cancel and Reject: rejecting a transfer makes no call of its own here, it just
    // closes the pop-up.
    auto close = [self] {
        if (self) self->ClosePanel();
    };

    engine::GameObject* send = TableScene::Panel(root, "SendAccountPanel", {0.5f, 0.5f}, {0, 0}, {620, 320}, Style());
    Words(send, "Title", {0.5f, 1}, {0, -40}, {580, 44}, "TransferAccount", 28, true);
    Words(send, "Note", {0.5f, 1}, {0, -95}, {580, 60}, "TransferAccountHint", 20);
    auto* to = Rect("TransferAccountTo", send, {0.5f, 1}, {0, -165}, {420, 50})->AddComponent<ui::InputField>();
    to->characterLimit = 40;
    t.TransferAccountTo = engine::Ref<ui::InputField>(to);
    Action(send, "SendTransferButton", {120, 45}, {200, 56}, "Send", [self] {
        if (self) self->TransferAccountRequest();
    });
    Action(send, "TransferCancelButton", {-120, 45}, {200, 56}, "Close", close);
    t.SendAccountPanel = Ref(send);

    engine::GameObject* receive = TableScene::Panel(root, "ReceivePanel", {0.5f, 0.5f}, {0, 0}, {620, 360}, Style());
    Words(receive, "Title", {0.5f, 1}, {0, -40}, {580, 44}, "TransferAccount", 28, true);
    Words(receive, "Note", {0.5f, 1}, {0, -90}, {580, 50}, "TransferAccountFrom", 20);
    t.FromProfilePicture = Picture(receive, "FromProfilePicture", {0.5f, 0.5f}, {-170, 0}, {100, 100}, "Picture/Default");
    t.FromAccountDisplayName = Label(receive, "FromAccountDisplayName", {0.5f, 0.5f}, {60, 20}, {340, 40}, "", 24,
                                     engine::Color::white(), true);
    t.Rank = Picture(receive, "Rank", {0.5f, 0.5f}, {-70, -30}, {44, 44});
    t.Level = Label(receive, "Level", {0.5f, 0.5f}, {60, -30}, {340, 36}, "", 22);
    Action(receive, "AcceptTransferButton", {120, 45}, {200, 56}, "Accept", [self] {
        if (self) self->AcceptTransferAccount();
    });
    Action(receive, "RejectTransferButton", {-120, 45}, {200, 56}, "Close", close);
    t.ReceivePanel = Ref(receive);
    // The dialogs are hidden as well as their root, so showing one takes activating both it and
    // the root.
    send->SetActive(false);
    receive->SetActive(false);
    root->SetActive(false);

    // A child of the overlay, not of the pop-up's root, so it can be shown while the pop-up is
    // hidden.
    auto* spinner = Words(c.overlay, "TransferSpinner", {0.5f, 0.5f}, {0, -230}, {300, 40}, "Loading", 24);
    spinner->gameObject()->SetActive(false);
    t.LoadingSpinner = Ref(spinner->gameObject());
}

// The lobby's dialogs and RoomListPanel must be set before this runs, because they are copied once
// here and a later change in the lobby would not reach Authentication.
void Build(LobbyBuildContext& c) {
    Authentication& a = c.accounts;
    a.MainPanel = &c.lobby;
    a.ErrorDialog = c.lobby.ErrorDialog;
    a.MessageDialog = c.lobby.MessageDialog;
    a.RoomListPanel = c.lobby.RoomListPanel;

    TransferAccount* transfer = nullptr;
    BuildAccountPanel(c, transfer);
    BuildLogin(c);
    BuildRegistration(c);
    BuildRecovery(c);
    BuildTransferPopup(c, *transfer);
    transfer->ErrorDialog = c.lobby.ErrorDialog;

    // The home menu's entry, under its table buttons.
    engine::Ref<LobbyMainPanel> lobby(&c.lobby);
    // Used by the home button and by the "Account" and "TransferAccount" openers, so each way in
    // hides the main menu buttons that the panel's Back button brings back.
    auto openAccount = [lobby] {
        if (!lobby) return;
        lobby->DeactivateMainMenuButtons();
        lobby->SetActivePanel("AccountPanel", "None");
    };
    // With no first menu group there is no home button, and the panel is reached through the
    // openers alone.
    if (!c.lobby.MainMenuButtons.empty() && c.lobby.MainMenuButtons.front())
        WordButton(c.lobby.MainMenuButtons.front().get(), "AccountButton", {0.5f, 0}, {0, 30}, {380, 50},
                   "ProfileAccount", openAccount);

    engine::Ref<Authentication> auth(&a);
    engine::Ref<TransferAccount> t(transfer);
    c.lobby.RegisterOpener("Account", openAccount);
    c.lobby.RegisterOpener("EmailLogin", [auth] {
        if (auth) auth->LoadLoginEmail();
    });
    c.lobby.RegisterOpener("EmailRegister", [auth] {
        if (auth) auth->LoadRegisterEmail();
    });
    c.lobby.RegisterOpener("ForgetPassword", [auth] {
        if (auth) auth->LoadForgetPassword();
    });
    // Opens the account panel first, then does what its transfer button does, so the pop-up has
    // that panel behind it.
    c.lobby.RegisterOpener("TransferAccount", [openAccount, t] {
        openAccount();
        if (t) t->OnTransferAccountClick();
    });

    // An account the service marked as a transfer's target offers it once the lobby is joined.
    auto offered = std::make_shared<bool>(false);
    // LobbyJoined can fire repeatedly, and the shared flag limits the offer to one per build of
    // the lobby. It is set only after the other tests pass: a first join with TransferFrom empty
    // leaves it false, a second with it filled makes the check, and a third returns at once.
    c.lobby.LobbyJoined.Add([t, offered] {
        PlayFabGateway* gw = PlayFabGateway::Get();
        if (*offered || !t || !gw || gw->Data.TransferFrom.empty()) return;
        *offered = true;
        t->CheckForIncomingTransferAccount();
    });
}

}  // namespace

void AccountPanels::Register(engine::App& app) { LobbyScene::AddBuilder(app, "Accounts", Build); }
