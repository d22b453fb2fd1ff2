#pragma once
// The account screens in the lobby: the account panel reached from the home menu's "Account"
// button (sign in with an e-mail, register the e-mail, play as a guest, move the account), the
// sign-in, registration, code and recovery panels of Authentication, and the transfer pop-up of
// TransferAccount. Openers: "Account", "EmailLogin", "EmailRegister", "ForgetPassword",
// "TransferAccount".
namespace engine {
class App;
}

struct AccountPanels {
    static void Register(engine::App& app);
};
