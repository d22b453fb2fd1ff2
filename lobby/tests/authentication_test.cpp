// The account screens driven through their widgets on the local services: a guest registers an
// e-mail with the code the service mailed and signs in with it on another app; wrong and expired
// codes; password recovery with the mailed code; an account moved between two devices; the
// debug-only test switches.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "backend/TextFormat.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/util/Utils.h"
#include "lobby/Authentication.h"
#include "lobby/tests/LobbyRig.h"
#include "platform/backend/Client.h"
#include "platform/backend/ErrorCode.h"

namespace {

class AuthenticationTest : public lobbytest::LobbyRig {
protected:
    std::string Say(std::size_t i, TranslateKey key) {
        return In(i, [&] { return Localization::Default().Translate(key); });
    }
    std::string Say(std::size_t i, const std::string& phrase) {
        return In(i, [&] { return Localization::Default().Translate(phrase); });
    }
    std::string MessageShown(std::size_t i) {
        LobbyMainPanel* l = Lobby(i);
        if (!l || !l->MessageDialog || !l->MessageDialog->isOn()) return {};
        return l->MessageDialog->descriptionText;
    }
    void CloseDialogs(std::size_t i) {
        In(i, [&] {
            if (LobbyMainPanel* l = Lobby(i)) {
                if (l->ErrorDialog) l->ErrorDialog->CloseWindow();
                if (l->MessageDialog) l->MessageDialog->CloseWindow();
            }
        });
    }
    // Types into the shown field of that name as the player would.
    void Type(std::size_t i, const std::string& field, const std::string& text) {
        engine::GameObject* go = Shown(i, field);
        ASSERT_NE(go, nullptr) << field;
        In(i, [&] {
            auto* f = go->GetComponent<ui::InputField>();
            f->SetText("");
            f->ActivateInputField();
            f->Type(text);
            f->DeactivateInputField(true);
        });
    }
    // The code of the newest pending mail to `to`; every mail to it is then marked sent.
    std::string MailedCode(const std::string& to) {
        std::string code;
        for (const auto& mail : Admin().Outbox(true)) {
            if (mail.to != to) continue;
            std::smatch m;
            if (std::regex_search(mail.body, m, std::regex("code: ([0-9A-Z]{5,6})"))) code = m[1].str();
            Admin().MarkMailSent(mail.id);
        }
        return code;
    }
    // From the lobby's home to the account panel and one of its entries.
    void OpenAccount(std::size_t i, const std::string& entry) {
        ASSERT_TRUE(Press(i, "AccountButton"));
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "AccountPanel") != nullptr; }, 2));
        ASSERT_TRUE(Press(i, entry)) << entry;
    }
    // Registration up to the code panel with the address and password.
    void AskForCode(std::size_t i, const std::string& email, const std::string& password) {
        OpenAccount(i, "EmailRegisterButton");
        ASSERT_NE(Shown(i, "EmailRegistrationPanel"), nullptr);
        Type(i, "REmailInput", email);
        Type(i, "RPassword", password);
        ASSERT_TRUE(Press(i, "RegisterButton"));
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "CodePanel") != nullptr; }, 5)) << ErrorShown(i);
    }
    // Dialogs close by themselves after a while: wait for the text rather than for frames.
    bool Told(std::size_t i, const std::string& text, double seconds = 5) {
        return RunUntil([&] { return ErrorShown(i) == text || MessageShown(i) == text; }, seconds);
    }
    // Types the code, presses verify and waits for the service's answer to be shown.
    void TypeCode(std::size_t i, const std::string& code) {
        CloseDialogs(i);
        Type(i, "RTokenCode", code);
        ASSERT_TRUE(Press(i, "VerifyButton"));
        RunUntil([&] { return !ErrorShown(i).empty() || !MessageShown(i).empty(); }, 5);
    }
    static std::string Other(const std::string& code) { return code == "000000" ? "111111" : "000000"; }
};

TEST_F(AuthenticationTest, AGuestRegistersWithTheMailedCodeAndSignsInWithItOnAnotherApp) {
    AddApp("phone");
    ToLobby(0);
    const std::string guest = Gateway(0)->PlayFabID;

    // Fields checked before the service is asked: a trailing space, a short password.
    OpenAccount(0, "EmailRegisterButton");
    struct Refusal {
        const char* email;
        const char* password;
        TranslateKey shown;
    };
    for (const Refusal& r : {Refusal{"me@x.org ", "secret1", TranslateKey::ErrorInvalidEmail},
                             Refusal{"me@x.org", "", TranslateKey::ErrorPasswordRequired},
                             Refusal{"me@x.org", "12345", TranslateKey::ErrorWeakPassword}}) {
        Type(0, "REmailInput", r.email);
        Type(0, "RPassword", r.password);
        ASSERT_TRUE(Press(0, "RegisterButton"));
        EXPECT_EQ(ErrorShown(0), Say(0, r.shown)) << r.email << "/" << r.password;
        EXPECT_NE(Shown(0, "EmailRegistrationPanel"), nullptr);
    }
    EXPECT_TRUE(Admin().Outbox().empty());

    Type(0, "REmailInput", "me@x.org");
    Type(0, "RPassword", "secret");  // six characters pass
    ASSERT_TRUE(Press(0, "RegisterButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "CodePanel") != nullptr; }, 5));
    const std::string code = MailedCode("me@x.org");
    ASSERT_EQ(code.size(), 6u);
    // The app kept no trace of the code: not in a field, not in the log.
    EXPECT_FALSE(P(0).log->Has(code));

    TypeCode(0, Other(code));
    EXPECT_EQ(ErrorShown(0), Say(0, TranslateKey::ErrorWrongCode));
    EXPECT_NE(Shown(0, "CodePanel"), nullptr);
    CloseDialogs(0);
    CloseDialogs(0);
    Type(0, "RTokenCode", code);
    ASSERT_TRUE(Press(0, "VerifyButton"));
    ASSERT_TRUE(Told(0, Say(0, "SuccessfulEmailRegister"))) << ErrorShown(0);
    ASSERT_TRUE(RunUntil([&] { return InLobby(0); }, 10));
    EXPECT_EQ(Admin().FindPlayer("me@x.org"), guest);
    EXPECT_NE(Shown(0, "AccountButton"), nullptr) << "the main menu is back";

    // Another app, a guest of its own, signs in with the address into the same account.
    AddApp("tablet");
    ToLobby(1);
    ASSERT_NE(Gateway(1)->PlayFabID, guest);
    OpenAccount(1, "EmailLoginButton");
    ASSERT_NE(Shown(1, "EmailLoginPanel"), nullptr);
    EXPECT_FALSE(P(1).client().IsConnected()) << "the sign-in panel leaves the networking service";
    Type(1, "LEmailInput", "me@x.org");
    Type(1, "LPassword", "wrong1");
    ASSERT_TRUE(Press(1, "LoginButton"));
    ASSERT_TRUE(Told(1, Say(1, TranslateKey::ErrorInvalidCredentials)));
    CloseDialogs(1);
    Type(1, "LPassword", "secret");
    ASSERT_TRUE(Press(1, "LoginButton"));
    ASSERT_TRUE(RunUntil([&] { return Gateway(1)->PlayFabID == guest && InLobby(1); }, 20)) << ErrorShown(1);
    EXPECT_EQ(P(1).app->secure().Get(Keys::UserName), std::optional<std::string>("me@x.org"));
}

TEST_F(AuthenticationTest, WrongAndExpiredCodesAreRefused) {
    AddApp("phone");
    ToLobby(0);
    const std::string guest = Gateway(0)->PlayFabID;

    // Three wrong codes keep the code panel, the fourth sends the player back for a new one.
    AskForCode(0, "me@x.org", "secret1");
    const std::string first = MailedCode("me@x.org");
    for (int i = 1; i <= 4; ++i) {
        CloseDialogs(0);
        TypeCode(0, Other(first));
        if (i <= Authentication::WrongCodesAllowed) {
            EXPECT_EQ(ErrorShown(0), Say(0, TranslateKey::ErrorWrongCode)) << i;
            EXPECT_NE(Shown(0, "CodePanel"), nullptr) << i;
        } else {
            EXPECT_EQ(ErrorShown(0), Say(0, TranslateKey::ErrorFailedAuthenticate));
            ASSERT_TRUE(RunUntil([&] { return Shown(0, "EmailRegistrationPanel") != nullptr; }, 2));
        }
    }

    // Asking again draws a new code; the service mails at most three an hour to an address, so
    // the fourth request is refused and the registration panel stays.
    for (int mail = 2; mail <= 3; ++mail) {
        CloseDialogs(0);
        ASSERT_TRUE(Press(0, "RegisterButton"));
        ASSERT_TRUE(RunUntil([&] { return Shown(0, "CodePanel") != nullptr; }, 5)) << mail;
        EXPECT_EQ(MailedCode("me@x.org").size(), 6u);
        ASSERT_TRUE(Press(0, "CodeBackButton"));
        ASSERT_TRUE(RunUntil([&] { return Shown(0, "EmailRegistrationPanel") != nullptr; }, 2));
    }
    CloseDialogs(0);
    ASSERT_TRUE(Press(0, "RegisterButton"));
    EXPECT_TRUE(Told(0, Say(0, "VerificationCodeLimit")));
    EXPECT_NE(Shown(0, "EmailRegistrationPanel"), nullptr);

    // An hour later a code comes again, and it is typed after its own hour has passed.
    services.backend().AdvanceClock(3601);
    CloseDialogs(0);
    ASSERT_TRUE(Press(0, "RegisterButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "CodePanel") != nullptr; }, 5));
    const std::string late = MailedCode("me@x.org");
    ASSERT_EQ(late.size(), 6u);
    services.backend().AdvanceClock(3601);
    TypeCode(0, late);
    EXPECT_EQ(ErrorShown(0), Say(0, TranslateKey::ErrorFailedAuthenticate));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "EmailRegistrationPanel") != nullptr; }, 2));
    EXPECT_EQ(Admin().FindPlayer("me@x.org"), "");
    EXPECT_EQ(Gateway(0)->PlayFabID, guest);
}

TEST_F(AuthenticationTest, APasswordIsRecoveredWithTheMailedCode) {
    AddApp("phone");
    ToLobby(0);
    const std::string owner = Admin().CreateAccount({.email = "lost@x.org", .password = "forgotten1"});
    OpenAccount(0, "EmailLoginButton");
    ASSERT_TRUE(Press(0, "ForgotPasswordButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "FEmailPanel") != nullptr; }, 2));

    ASSERT_TRUE(Press(0, "SendRecoveryButton"));
    EXPECT_EQ(ErrorShown(0), Say(0, TranslateKey::ErrorEmailRequired));

    // A request that fails is told as such and keeps the panel.
    CloseDialogs(0);
    Type(0, "FEmailInput", "lost@x.org");
    In(0, [&] { backend::Client::For(*P(0).app).ForceNextError("SendAccountRecoveryEmail", backend::ErrorCode::ServiceUnavailable); });
    ASSERT_TRUE(Press(0, "SendRecoveryButton"));
    ASSERT_TRUE(Told(0, Say(0, TranslateKey::ErrorOffline)));
    EXPECT_EQ(MessageShown(0), "");
    EXPECT_NE(Shown(0, "FEmailPanel"), nullptr);

    CloseDialogs(0);
    ASSERT_TRUE(Press(0, "SendRecoveryButton"));
    ASSERT_TRUE(Told(0, Say(0, TranslateKey::EmailSent)));
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "ResetPasswordPanel") != nullptr; }, 2));
    const std::string code = MailedCode("lost@x.org");
    ASSERT_FALSE(code.empty());

    CloseDialogs(0);
    Type(0, "FTokenCode", code == "AAAAA" ? "BBBBB" : "AAAAA");
    Type(0, "FPassword", "remembered");
    ASSERT_TRUE(Press(0, "ResetPasswordButton"));
    ASSERT_TRUE(Told(0, Say(0, TranslateKey::ErrorWrongCode)));
    EXPECT_NE(Shown(0, "ResetPasswordPanel"), nullptr);

    CloseDialogs(0);
    Type(0, "FTokenCode", code);
    ASSERT_TRUE(Press(0, "ResetPasswordButton"));
    ASSERT_TRUE(Told(0, Say(0, "PasswordChanged"))) << ErrorShown(0);
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "EmailLoginPanel") != nullptr; }, 2));
    EXPECT_EQ(In(0, [&] { return Shown(0, "LEmailInput")->GetComponent<ui::InputField>()->text(); }), "lost@x.org");

    Type(0, "LPassword", "remembered");
    ASSERT_TRUE(Press(0, "LoginButton"));
    ASSERT_TRUE(RunUntil([&] { return Gateway(0)->PlayFabID == owner && InLobby(0); }, 20)) << ErrorShown(0);
}

TEST_F(AuthenticationTest, AnAccountMovesToAnotherDevice) {
    AllToLobby(2);
    const std::string source = Gateway(0)->PlayFabID, target = Gateway(1)->PlayFabID;
    In(0, [&] { Gateway(0)->UpdateNameInGame("OldPhoneOwner", true); });
    ASSERT_TRUE(RunUntil([&] { return Admin().FindPlayer("OldPhoneOwner") == source; }, 5));
    Admin().SetUserData(source, "Shelem_Level", "12", true);
    SetLevel(0, 12);

    // Below level 6 the transfer button only looks for an incoming transfer: none yet.
    OpenAccount(1, "TransferAccountButton");
    EXPECT_TRUE(Told(1, Say(1, "NoTransferAccount")));
    EXPECT_EQ(Shown(1, "TransferAccountPanel"), nullptr);
    EXPECT_TRUE(RunUntil([&] { return Shown(1, "TransferSpinner") == nullptr; }, 2));
    ASSERT_TRUE(Press(1, "AccountBackButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "RoomListPanel") != nullptr; }, 2));

    // Typing one's own code sends nothing.
    OpenAccount(0, "TransferAccountButton");
    ASSERT_NE(Shown(0, "SendAccountPanel"), nullptr);
    Type(0, "TransferAccountTo", Utils::DecodeEncodeID(source, true));
    ASSERT_TRUE(Press(0, "SendTransferButton"));
    EXPECT_EQ(ErrorShown(0), Say(0, "WrongTransferAccount"));
    EXPECT_EQ(Shown(0, "TransferAccountPanel"), nullptr);

    CloseDialogs(0);
    ASSERT_TRUE(Press(0, "TransferAccountButton"));
    Type(0, "TransferAccountTo", "not a code");
    ASSERT_TRUE(Press(0, "SendTransferButton"));
    EXPECT_EQ(ErrorShown(0), Say(0, "WrongReferral"));

    CloseDialogs(0);
    ASSERT_TRUE(Press(0, "TransferAccountButton"));
    Type(0, "TransferAccountTo", "  " + Utils::DecodeEncodeID(target, true) + " ");
    ASSERT_TRUE(Press(0, "SendTransferButton"));
    ASSERT_TRUE(RunUntil([&] { return !P(0).app->prefs().HasKey(Keys::Language); }, 5)) << "the old device forgets";

    // The new device opens the receiving side by itself once its data names the source and the
    // lobby is joined.
    In(1, [&] { Gateway(1)->GetPlayerInfo(target); });
    ASSERT_TRUE(RunUntil([&] { return Gateway(1)->Data.TransferFrom == source; }, 5));
    In(1, [&] { Lobby(1)->LobbyJoined.Raise(); });
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "ReceivePanel") != nullptr; }, 5));
    EXPECT_EQ(Shown(1, "FromAccountDisplayName")->GetComponent<ui::Text>()->text, "OldPhoneOwner");
    EXPECT_EQ(Shown(1, "Level")->GetComponent<ui::Text>()->text, "12");
    ASSERT_TRUE(Press(1, "AcceptTransferButton"));
    ASSERT_TRUE(RunUntil([&] { return Shown(1, "TransferAccountPanel") == nullptr; }, 5));
    EXPECT_EQ(Shown(1, "TransferSpinner"), nullptr);
    EXPECT_EQ(Admin().FindPlayer("OldPhoneOwner"), target);
    EXPECT_FALSE(P(1).app->prefs().HasKey(Keys::Language)) << "the new device restarts into the moved account";
}

TEST_F(AuthenticationTest, TheWaitBeforeTheNextTransferIsShownAndRefusesEarlyTransfers) {
    AddApp("phone");
    ToLobby(0);
    struct Case {
        int language;
        int daysAgo;  // -1: never moved
        std::string shown;
    };
    const std::string en = Say(0, TranslateKey::NameChangeDays);
    const Case cases[] = {
        {1, -1, ""},
        {1, 30, ""},
        {1, 29, TextFormat::Format(en, {"1"})},
        {1, 28, TextFormat::Format(en + "s", {"2"})},
        {2, 28, ""},  // filled below in Persian
    };
    for (const Case& c : cases) {
        In(0, [&] {
            Localization::Default().UpdateLanguage(c.language);
            PlayFabGateway* gw = Gateway(0);
            if (c.daysAgo < 0) gw->LastTransferAccount.reset();
            else gw->LastTransferAccount = gw->Now - std::chrono::hours(24 * c.daysAgo);
        });
        ASSERT_TRUE(Press(0, "AccountButton"));
        ASSERT_TRUE(RunUntil([&] { return Shown(0, "AccountPanel") != nullptr; }, 2));
        const std::string days = Shown(0, "TransferAccountDays")->GetComponent<ui::Text>()->text;
        if (c.language == 2)
            EXPECT_EQ(days, TextFormat::Format(Say(0, TranslateKey::NameChangeDays), {"2"}));
        else
            EXPECT_EQ(days, c.shown) << c.daysAgo;
        ASSERT_TRUE(Press(0, "AccountBackButton"));
        ASSERT_TRUE(RunUntil([&] { return Shown(0, "RoomListPanel") != nullptr; }, 2));
    }
    // Within the wait the transfer button says how long is left and opens nothing.
    In(0, [&] { Localization::Default().UpdateLanguage(1); });
    SetLevel(0, 12);
    OpenAccount(0, "TransferAccountButton");
    EXPECT_EQ(ErrorShown(0), TextFormat::Format(Say(0, "EarlyTransferAccount"), {"2"}));
    EXPECT_EQ(Shown(0, "TransferAccountPanel"), nullptr);
}

TEST_F(AuthenticationTest, TestSwitchesSelectTheFixedCodeOnlyInDebugBuilds) {
    AddApp("phone");
    ToLobby(0);
    Authentication* auth = Lobby(0)->UserManager;
    ASSERT_NE(auth, nullptr);
    struct Case {
        const char* code;
        bool fake;
        const char* domain;
        const char* email;
        bool debugUses;
    };
    const Case cases[] = {
        {"123456", false, "@test.local", "a@test.local", true},
        {"123456", false, "@test.local", "a@x.org", false},
        {"123456", true, "", "a@x.org", true},
        {"", true, "@test.local", "a@test.local", false},  // no code: mailed as usual
    };
    for (const Case& c : cases) {
        auth->TestCode = c.code;
        auth->FakeEmail = c.fake;
        auth->TestDomain = c.domain;
        EXPECT_EQ(auth->UsesTestCode(c.email), Authentication::TestSwitchesHonoured && c.debugUses) << c.email;
    }

    // A service that draws every code refuses the fixed one; the player stays to try again.
    auth->TestCode = "123456";
    auth->FakeEmail = true;
    OpenAccount(0, "EmailRegisterButton");
    Type(0, "REmailInput", "me@x.org");
    Type(0, "RPassword", "secret1");
    ASSERT_TRUE(Press(0, "RegisterButton"));
    if (Authentication::TestSwitchesHonoured) {
        EXPECT_TRUE(Told(0, Say(0, TranslateKey::ErrorGeneric)));
        EXPECT_NE(Shown(0, "EmailRegistrationPanel"), nullptr);
        EXPECT_TRUE(Admin().Outbox().empty());
    } else {
        EXPECT_TRUE(RunUntil([&] { return Shown(0, "CodePanel") != nullptr; }, 5));
        EXPECT_EQ(MailedCode("me@x.org").size(), 6u);
    }
}

}  // namespace
