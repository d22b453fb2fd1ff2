// Accounts and sign-in against the client API.
#include <regex>

#include "platform/backend/SqliteStore.h"
#include "platform/backend/Sql.h"
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

// Gives each test two apps that connect from different countries, and helpers that carry a mailed
// code from the outbox back into a request. Reading a code also marks its mail as sent, so a later
// read does not pick up an old one.
class AccountsTest : public BackendFixture {
protected:
    void SetUp() override {
        AddApp("a", {"IR"});
        AddApp("b", {"DE"});
    }
    // The code of the pending mail to `to`, as its reader finds it; the mail is then sent.
    std::string MailedCode(const std::string& to) {
        std::string code;
        for (const auto& mail : Admin().Outbox(true)) {
            std::smatch m;
            // Mail to others is passed over and stays pending. If several mails to this address
            // are waiting, the last code found wins; with none the result is empty.
            if (mail.to != to) continue;
            if (std::regex_search(mail.body, m, std::regex("code: ([0-9]{6})"))) code = m[1].str();
            Admin().MarkMailSent(mail.id);
        }
        return code;
    }
    // App i proves the address with the code the service mailed.
    void Verify(std::size_t i, const std::string& email) {
        // The code is requested and checked by the same app, because a code works only for the
        // player who asked for it.
        Ok(i, "SendVerificationCode", {{"Email", email}});
        EXPECT_TRUE(Ok(i, "CheckVerificationCode", {{"Email", email}, {"Code", MailedCode(email)}})["Verified"].get<bool>());
    }
};

// One device id used from two apps must lead to one account with two separate sessions.
TEST_F(AccountsTest, GuestSignInCreatesOnceAndReturnsASession) {
    Json first = Ok(0, "LoginWithCustomId", {{"CustomId", "device-1"}, {"CreateAccount", true}});
    EXPECT_TRUE(first["NewlyCreated"].get<bool>());
    std::string id = first["PlayFabId"];
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{16}"))) << id;
    EXPECT_TRUE(std::regex_match(first["EntityToken"]["Entity"]["Id"].get<std::string>(), std::regex("[0-9A-F]{16}")));
    EXPECT_EQ(first["EntityToken"]["Entity"]["Type"], "title_player_account");
    EXPECT_EQ(first["LoginCountry"], "IR");
    // A session lasts 24 hours from sign-in, and the manual clock has not moved since kStart.
    EXPECT_EQ(first["SessionExpiration"], backend::ServiceClock::Format(kStart + 24 * 3600));
    EXPECT_EQ(C(0).PlayFabId(), id);
    EXPECT_EQ(C(0).SessionTicket().size(), 64u);

    // App 1 connects from the other country with the same device id: same player, new ticket, and
    // CreateAccount makes nothing new.
    Json again = Ok(1, "LoginWithCustomId", {{"CustomId", "device-1"}, {"CreateAccount", true}});
    EXPECT_FALSE(again["NewlyCreated"].get<bool>());
    EXPECT_EQ(again["PlayFabId"], id);
    EXPECT_NE(again["SessionTicket"], first["SessionTicket"]);
    // Both countries the account signed in from are its login locations.
    Json p = Ok(1, "GetPlayerInfo", {{"InfoRequest", {{"Profile", true}, {"Locations", true}}}});
    EXPECT_EQ(p["InfoResultPayload"]["PlayerProfile"]["Locations"].size(), 2u);
}

// Each way a sign-in can be refused has its own code. The banned and deleted accounts are tried
// with their correct password and device id, so the refusal comes from the account's state;
// CreateAccount does not open a fresh account in their place.
TEST_F(AccountsTest, SignInRefusals) {
    std::string banned = Admin().CreateAccount({.email = "ban@x.org", .password = "secret1", .customId = "dev-ban"});
    std::string gone = Admin().CreateAccount({.email = "gone@x.org", .password = "secret1", .customId = "dev-gone"});
    Admin().CreateAccount({.email = "ok@x.org", .password = "secret1"});
    // 36 hours after midnight on 15 January is noon on the 16th, the end time expected in the
    // error below.
    Admin().Ban(banned, "Cheating", kStart + 36 * 3600);
    Admin().MarkDeleted(gone);
    struct Case {
        const char* op;
        Json body;
        int code;
    } cases[] = {
        {"LoginWithEmail", {{"Email", "nobody@x.org"}, {"Password", "secret1"}}, Code::AccountNotFound},
        {"LoginWithEmail", {{"Email", "ok@x.org"}, {"Password", "wrong12"}}, Code::InvalidEmailOrPassword},
        {"LoginWithEmail", {{"Email", "ban@x.org"}, {"Password", "secret1"}}, Code::AccountBanned},
        {"LoginWithEmail", {{"Email", "gone@x.org"}, {"Password", "secret1"}}, Code::AccountDeleted},
        {"LoginWithCustomId", {{"CustomId", "dev-none"}, {"CreateAccount", false}}, Code::AccountNotFound},
        {"LoginWithCustomId", {{"CustomId", "dev-ban"}, {"CreateAccount", true}}, Code::AccountBanned},
        {"LoginWithCustomId", {{"CustomId", "dev-gone"}, {"CreateAccount", true}}, Code::AccountDeleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        Error e = Fail(0, c.op, c.body, c.code);
        if (c.code == Code::AccountBanned) {
            // The ban's reason is the key of the details and its end the value. The count is
            // asserted first because reading a missing key with [] would insert it.
            ASSERT_EQ(e.details.count("Cheating"), 1u);
            EXPECT_EQ(e.details["Cheating"], std::vector<std::string>{"2027-01-16T12:00:00"});
        }
    }
    // Seven refusals in a row must not have left the client with a session.
    EXPECT_FALSE(C(0).HasSession());
    // The e-mail sign-in takes the address in any case.
    Ok(0, "LoginWithEmail", {{"Email", "OK@x.org"}, {"Password", "secret1"}});
}

// A ban blocks requests without destroying the session, while expiry ends it for good.
TEST_F(AccountsTest, BanAndExpiryEndTheSession) {
    std::string id = Guest(0, "dev");
    Ok(0, "GetUserData");
    Admin().Ban(id, "Spam", kStart + 3600);
    Error e = Fail(0, "GetUserData", Json::object(), Code::AccountBanned);
    EXPECT_EQ(e.details["Spam"].at(0), "2027-01-15T01:00:00");
    // Two hours on, the one-hour ban is over and the 24-hour session still has time left, so the
    // next request succeeds without a new sign-in.
    service->AdvanceClock(2 * 3600);
    Ok(0, "GetUserData");
    // Now 26 hours after sign-in, past the session's end.
    service->AdvanceClock(24 * 3600);
    Fail(0, "GetUserData", Json::object(), Code::NotSignedIn);
    // A client holding no ticket gets the same code as one whose ticket has expired.
    C(0).ForgetSession();
    Fail(0, "GetUserData", Json::object(), Code::NotSignedIn);
}

// Follows an address through both ways of getting a password: registering directly and upgrading a
// guest.
TEST_F(AccountsTest, RegistrationAndGuestUpgrade) {
    Fail(0, "RegisterUser", {{"Email", "not-an-address"}, {"Password", "secret1"}}, Code::InvalidEmailAddress);
    Fail(0, "RegisterUser", {{"Email", "a@x.org"}, {"Password", "123"}}, Code::InvalidPassword);
    Json r = Ok(0, "RegisterUser", {{"Email", "a@x.org"}, {"Password", "secret1"}});
    EXPECT_TRUE(C(0).HasSession());
    // Addresses are compared without case, so the capital letter does not make this a new one.
    Fail(1, "RegisterUser", {{"Email", "A@x.org"}, {"Password", "secret2"}}, Code::EmailAddressNotAvailable);
    EXPECT_EQ(Ok(1, "LoginWithEmail", {{"Email", "a@x.org"}, {"Password", "secret1"}})["PlayFabId"], r["PlayFabId"]);

    // A guest gets a username and password once, then signs in by e-mail into the same account.
    std::string guest = Guest(1, "dev-b");
    // The guest has not proved this address either, yet the answer is that it is taken:
    // availability is checked before proof.
    Fail(1, "AddUsernamePassword", {{"Username", guest}, {"Email", "a@x.org"}, {"Password", "secret2"}},
         Code::EmailAddressNotAvailable);
    Verify(1, "b@x.org");
    Ok(1, "AddUsernamePassword", {{"Username", guest}, {"Email", "b@x.org"}, {"Password", "secret2"}});
    // Again the address is unproved, but an account that already has its login is refused for that
    // reason first.
    Fail(1, "AddUsernamePassword", {{"Username", "other"}, {"Email", "c@x.org"}, {"Password", "secret2"}},
         Code::AccountAlreadyLinked);
    EXPECT_EQ(Ok(0, "LoginWithEmail", {{"Email", "b@x.org"}, {"Password", "secret2"}})["PlayFabId"], guest);

    // Only argon2id hashes are stored.
    auto hashes = service->store().Query("SELECT password_hash FROM accounts WHERE password_hash IS NOT NULL");
    // One hash from the registration and one from the upgraded guest; the refused attempts stored
    // none.
    ASSERT_EQ(hashes.size(), 2u);
    for (const auto& h : hashes) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix.
        EXPECT_EQ(backend::Store::Text(h[0]).rfind("$argon2id$", 0), 0u);
        EXPECT_EQ(backend::Store::Text(h[0]).find("secret"), std::string::npos);
    }
}

// Names clash whatever their case, and a banned word is found inside a longer name in any case.
TEST_F(AccountsTest, DisplayNamesAreUniqueWithoutCaseAndClean) {
    Admin().AddBannedWord("Badword");
    Guest(0, "dev-a");
    Guest(1, "dev-b");
    EXPECT_EQ(Ok(0, "UpdateDisplayName", {{"DisplayName", "Alice"}})["DisplayName"], "Alice");
    Fail(1, "UpdateDisplayName", {{"DisplayName", "ALICE"}}, Code::NameNotAvailable);
    Fail(1, "UpdateDisplayName", {{"DisplayName", "xxBADWORDxx"}}, Code::ProfaneDisplayName);
    // Two characters are too few for a name, which counts as a bad parameter and not as a taken
    // name.
    Fail(1, "UpdateDisplayName", {{"DisplayName", "ab"}}, Code::InvalidParams);
    // The owner may change the case of its own name; then the old one is free for the other.
    Ok(0, "UpdateDisplayName", {{"DisplayName", "Alicia"}});
    // Free only because the first player has just moved to another name; in capitals it was
    // refused above.
    Ok(1, "UpdateDisplayName", {{"DisplayName", "alice"}});
    // Each side sees the other's name.
    std::string a = C(0).PlayFabId(), b = C(1).PlayFabId();
    EXPECT_EQ(Ok(0, "GetPlayerInfo", {{"PlayFabId", b}, {"InfoRequest", {{"Profile", true}}}})["InfoResultPayload"]["PlayerProfile"]
                  ["DisplayName"],
              "alice");
    EXPECT_EQ(Ok(1, "GetPlayerInfo", {{"PlayFabId", a}, {"InfoRequest", {{"Profile", true}}}})["InfoResultPayload"]["PlayerProfile"]
                  ["DisplayName"],
              "Alicia");
}

// The same full request is sent by the owner and by a stranger, so the differences between the two
// answers come from who is asking.
TEST_F(AccountsTest, PayloadHoldsWhatIsAskedAndOthersSeePublicDataOnly) {
    Admin().SetTitleData("Region", "eu");
    Admin().SetSetting("EmailPassword", "hunter2");
    Admin().PutCatalogItem({.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 2000});
    std::string a = Guest(0, "dev-a");
    Ok(0, "AddOrUpdateContactEmail", {{"EmailAddress", "me@x.org"}});
    Fail(0, "AddOrUpdateContactEmail", {{"EmailAddress", "me"}}, Code::InvalidEmailAddress);
    Ok(0, "UpdateUserData", {{"Data", {{"Shelem_XP", "10"}}}, {"Permission", "Public"}});
    // No permission is given here, and the checks below expect the entry to be private.
    Ok(0, "UpdateUserData", {{"Data", {{"Secret", "s"}}}});
    Admin().AddCoins(a, 500);
    Admin().GrantItem(a, "CardBack3");

    Json all = {{"Profile", true}, {"ContactEmails", true}, {"BannedUntil", true}, {"Locations", true},
                {"Currency", true}, {"Statistics", true},   {"TitleData", true},   {"AccountInfo", true},
                {"UserData", true}, {"Inventory", true}};
    // Sign-in accepts an InfoRequest too and returns the payload in the same reply.
    Json mine = Ok(0, "LoginWithCustomId", {{"CustomId", "dev-a"}, {"InfoRequest", all}})["InfoResultPayload"];
    EXPECT_EQ(mine["PlayerProfile"]["ContactEmailAddresses"][0]["EmailAddress"], "me@x.org");
    EXPECT_EQ(mine["UserVirtualCurrency"]["CN"], 500);
    EXPECT_EQ(mine["UserInventory"].size(), 1u);
    EXPECT_EQ(mine["UserData"]["Secret"]["Permission"], "Private");
    EXPECT_EQ(mine["TitleData"]["Region"], "eu");
    // Settings and title data are separate: a secret stored as a setting must not reach a client
    // that asks for title data.
    EXPECT_FALSE(mine["TitleData"].contains("EmailPassword"));
    EXPECT_EQ(mine["AccountInfo"]["TitleInfo"]["TitlePlayerAccount"]["Id"], C(0).EntityId());
    EXPECT_TRUE(mine["PlayerStatistics"].is_array());

    Guest(1, "dev-b");
    Json theirs = Ok(1, "GetPlayerInfo", {{"PlayFabId", a}, {"InfoRequest", all}})["InfoResultPayload"];
    // Withheld parts are missing altogether, not empty, so the checks look for the key itself.
    EXPECT_FALSE(theirs["PlayerProfile"].contains("ContactEmailAddresses"));
    EXPECT_FALSE(theirs.contains("UserVirtualCurrency"));
    EXPECT_FALSE(theirs.contains("UserInventory"));
    EXPECT_FALSE(theirs["UserData"].contains("Secret"));
    EXPECT_EQ(theirs["UserData"]["Shelem_XP"]["Value"], "10");
    EXPECT_FALSE(theirs["AccountInfo"].contains("PrivateInfo"));
    // Asking for nothing gives nothing.
    EXPECT_TRUE(Ok(1, "GetPlayerInfo", {{"PlayFabId", a}})["InfoResultPayload"].empty());
    // The id has the right form but belongs to no account.
    Fail(1, "GetPlayerInfo", {{"PlayFabId", "0000000000000000"}}, Code::AccountNotFound);
}

// Follows a recovery code from the mail to the new password, and checks that the old password and
// the used code both stop working.
TEST_F(AccountsTest, RecoveryMailGoesToTheOutboxAndItsCodeResetsThePassword) {
    Admin().CreateAccount({.email = "r@x.org", .password = "oldpass"});
    // An unknown address gets a success reply but no mail, so the answer does not reveal who has
    // an account.
    Ok(0, "SendAccountRecoveryEmail", {{"Email", "nobody@x.org"}});
    EXPECT_TRUE(Admin().Outbox().empty());
    // Asked for with a capital letter, the mail still goes to the address as stored.
    Ok(0, "SendAccountRecoveryEmail", {{"Email", "R@x.org"}});
    auto mails = Admin().Outbox(true);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "r@x.org");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(mails[0].body, m, std::regex("Recovery code: ([A-Z0-9]+)")));
    // One wrong code is refused without spoiling the real one, which works on the next line.
    Fail(0, "ResetPassword", {{"Email", "r@x.org"}, {"Code", "WRONG"}, {"Password", "newpass"}}, Code::InvalidEmailOrPassword);
    Ok(0, "ResetPassword", {{"Email", "r@x.org"}, {"Code", m[1].str()}, {"Password", "newpass"}});
    Fail(0, "LoginWithEmail", {{"Email", "r@x.org"}, {"Password", "oldpass"}}, Code::InvalidEmailOrPassword);
    Ok(0, "LoginWithEmail", {{"Email", "r@x.org"}, {"Password", "newpass"}});
    // A code works once.
    Fail(0, "ResetPassword", {{"Email", "r@x.org"}, {"Code", m[1].str()}, {"Password", "other1"}}, Code::InvalidEmailOrPassword);
}

// Other services see players through the directory, so its answers must follow the same sessions,
// names and roles as the client API.
TEST_F(AccountsTest, DirectoryAnswersOtherServices) {
    std::string a = Guest(0, "dev-a");
    Ok(0, "UpdateDisplayName", {{"DisplayName", "Alice"}});
    auto& dir = service->directory();
    auto s = dir.VerifyToken(C(0).SessionTicket());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->playerId, a);
    EXPECT_DOUBLE_EQ(s->expires, kStart + 24 * 3600);
    EXPECT_FALSE(dir.VerifyToken("forged").has_value());
    EXPECT_EQ(dir.DisplayName(a).value_or(""), "Alice");
    EXPECT_FALSE(dir.IsModerator(a));
    // Takes effect on the next question, without a new sign-in, and does not make the player an
    // administrator.
    Admin().SetModerator(a);
    EXPECT_TRUE(dir.IsModerator(a));
    EXPECT_FALSE(dir.IsAdministrator(a));
    // One second beyond the 24-hour session, the ticket no longer names a player.
    service->AdvanceClock(24 * 3600 + 1);
    EXPECT_FALSE(dir.VerifyToken(C(0).SessionTicket()).has_value());
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

// Takes a code through its whole life: requested, refused to another player, used up by wrong
// tries, replaced, then accepted once.
TEST_F(AccountsTest, VerificationCodesAreMailedByTheServiceAndTriedFiveTimes) {
    Guest(0, "dev-a");
    Fail(0, "SendVerificationCode", {{"Email", "nope"}}, Code::InvalidEmailAddress);
    // With no code outstanding the check is an error, unlike a wrong guess at a live code, which
    // succeeds with Verified false.
    Fail(0, "CheckVerificationCode", {{"Email", "v@x.org"}, {"Code", "000000"}}, Code::InvalidEmailOrPassword);
    Ok(0, "SendVerificationCode", {{"Email", "V@x.org"}});
    auto mails = Admin().Outbox(true);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, "v@x.org");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(mails[0].body, m, std::regex("code: ([0-9]{6})")));
    // Picks a guess that differs from the mailed code whatever was drawn.
    std::string wrong = m[1].str() == "111111" ? "222222" : "111111";
    // Marked as sent so that the next look at the outbox finds only the second code's mail.
    Admin().MarkMailSent(mails[0].id);
    // Another player cannot use the code.
    Guest(1, "dev-b");
    Fail(1, "CheckVerificationCode", {{"Email", "v@x.org"}, {"Code", m[1].str()}}, Code::InvalidEmailOrPassword);
    // The five tries count down 4, 3, 2, 1, 0. Starting at 4 also shows that the other player's
    // refused attempt used none of them.
    for (int left = 4; left >= 0; --left) {
        Json r = Ok(0, "CheckVerificationCode", {{"Email", "v@x.org"}, {"Code", wrong}});
        EXPECT_FALSE(r["Verified"].get<bool>());
        EXPECT_EQ(r["AttemptsLeft"], left);
    }
    // The right code comes too late: the fifth wrong try has made it void.
    Fail(0, "CheckVerificationCode", {{"Email", "v@x.org"}, {"Code", m[1].str()}}, Code::InvalidEmailOrPassword);
    // A new code starts over; the right one verifies once.
    Ok(0, "SendVerificationCode", {{"Email", "v@x.org"}});
    // The matches in m point into the old mail's body, so the search has to be repeated after this
    // before m is read again.
    mails = Admin().Outbox(true);
    ASSERT_EQ(mails.size(), 1u);
    ASSERT_TRUE(std::regex_search(mails[0].body, m, std::regex("code: ([0-9]{6})")));
    EXPECT_TRUE(Ok(0, "CheckVerificationCode", {{"Email", "v@x.org"}, {"Code", m[1].str()}})["Verified"].get<bool>());
    Fail(0, "CheckVerificationCode", {{"Email", "v@x.org"}, {"Code", m[1].str()}}, Code::InvalidEmailOrPassword);
}

// The upgrade needs a proof from this player, for this address and no older than an hour; each
// refusal below lacks one of these.
TEST_F(AccountsTest, AGuestIsUpgradedOnlyWithAnAddressItProvedWithinTheHour) {
    const std::string guest = Guest(0, "dev-a");
    const Json upgrade{{"Username", guest}, {"Email", "g@x.org"}, {"Password", "secret1"}};
    // Never verified; verified by another player; verified for another address; proof expired.
    Fail(0, "AddUsernamePassword", upgrade, Code::NotAllowed);
    Guest(1, "dev-b");
    // The address is now proved, but by the other guest, which does not help this one.
    Verify(1, "g@x.org");
    Fail(0, "AddUsernamePassword", upgrade, Code::NotAllowed);
    // The right player this time, but a different address.
    Verify(0, "h@x.org");
    Fail(0, "AddUsernamePassword", upgrade, Code::NotAllowed);
    Ok(0, "SendVerificationCode", {{"Email", "g@x.org"}});
    // A code only sent is no proof.
    Fail(0, "AddUsernamePassword", upgrade, Code::NotAllowed);
    Ok(0, "CheckVerificationCode", {{"Email", "g@x.org"}, {"Code", MailedCode("g@x.org")}});
    // One second past the hour. Signing in again gives the same player, so the proof's age is the
    // only thing that has run out.
    service->AdvanceClock(3601);
    Guest(0, "dev-a");
    Fail(0, "AddUsernamePassword", upgrade, Code::NotAllowed);
    // None of the refused upgrades may have attached the address to an account.
    Fail(1, "LoginWithEmail", {{"Email", "g@x.org"}, {"Password", "secret1"}}, Code::AccountNotFound);

    // Proved now: the upgrade goes through once and uses the proof up.
    Verify(0, "g@x.org");
    // The same request that was refused before now passes, with a fresh proof as the only change.
    Ok(0, "AddUsernamePassword", upgrade);
    EXPECT_EQ(Ok(1, "LoginWithEmail", {{"Email", "g@x.org"}, {"Password", "secret1"}})["PlayFabId"], guest);
}

// Requests are counted by address over an hour, and neither another player nor another spelling
// gets round the count.
TEST_F(AccountsTest, AnAddressGetsAtMostThreeCodesAnHour) {
    Guest(0, "dev-a");
    Guest(1, "dev-b");
    for (int i = 0; i < 2; ++i) Ok(0, "SendVerificationCode", {{"Email", "m@x.org"}});
    // The third code for the address: two from the first player and this one, whose capital letter
    // makes no difference.
    Ok(1, "SendVerificationCode", {{"Email", "M@x.org"}});
    // The limit holds per address, whoever asks; another address is not held back.
    Fail(0, "SendVerificationCode", {{"Email", "m@x.org"}}, Code::LimitReached);
    Fail(1, "SendVerificationCode", {{"Email", "m@x.org"}}, Code::LimitReached);
    Ok(0, "SendVerificationCode", {{"Email", "n@x.org"}});
    // An hour and a second later the earlier requests no longer count.
    service->AdvanceClock(3601);
    Guest(0, "dev-a");
    Ok(0, "SendVerificationCode", {{"Email", "m@x.org"}});
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

// A service run for local development of the account screens, which lets a request name its
// verification code.
class TestCodeAccountsTest : public BackendFixture {
protected:
    // The service is replaced before any app is added, because apps attach to whichever service is
    // current. The new one has the same test options apart from the permission for fixed codes.
    void SetUp() override {
        backend::ServiceOptions o = TestOptions();
        o.allowTestVerificationCodes = true;
        service = std::make_unique<backend::Service>(o);
        AddApp("a", {"IR"});
    }
};

// Without the option a request that names its code is refused outright, and the check afterwards
// shows that the code was not stored either.
TEST_F(AccountsTest, AServiceThatDrawsItsCodesRefusesAFixedOne) {
    Guest(0, "dev-a");
    Fail(0, "SendVerificationCode", {{"Email", "t@x.org"}, {"TestCode", "123456"}}, Code::NotAllowed);
    Fail(0, "CheckVerificationCode", {{"Email", "t@x.org"}, {"Code", "123456"}}, Code::InvalidEmailOrPassword);
}

// A named code skips only the mail; its format, the count of tries, the proof it gives and its
// expiry work as usual.
TEST_F(TestCodeAccountsTest, AFixedCodeIsBoundTimedAndCountedLikeADrawnOne) {
    const std::string guest = Guest(0, "dev-a");
    // Five digits are refused: a fixed code must have the same six as a drawn one.
    Fail(0, "SendVerificationCode", {{"Email", "t@x.org"}, {"TestCode", "12345"}}, Code::InvalidParams);
    Ok(0, "SendVerificationCode", {{"Email", "t@x.org"}, {"TestCode", "123456"}});
    EXPECT_TRUE(Admin().Outbox().empty()) << "nothing is mailed";
    Json wrong = Ok(0, "CheckVerificationCode", {{"Email", "t@x.org"}, {"Code", "654321"}});
    EXPECT_EQ(wrong["AttemptsLeft"], 4);
    EXPECT_TRUE(Ok(0, "CheckVerificationCode", {{"Email", "t@x.org"}, {"Code", "123456"}})["Verified"].get<bool>());
    // The proof from a fixed code is good enough for a guest's upgrade.
    Ok(0, "AddUsernamePassword", {{"Username", guest}, {"Email", "t@x.org"}, {"Password", "secret1"}});
    // Expired like any other.
    Ok(0, "SendVerificationCode", {{"Email", "u@x.org"}, {"TestCode", "123456"}});
    // This code was never checked, so it is the code itself, not a proof, that has passed its
    // hour.
    service->AdvanceClock(3601);
    Guest(0, "dev-a");
    Fail(0, "CheckVerificationCode", {{"Email", "u@x.org"}, {"Code", "123456"}}, Code::InvalidEmailOrPassword);
}

}  // namespace
}  // namespace backendtest

namespace backendtest {
namespace {

// Wrong tries are counted against one recovery code, and asking for another brings a full new set.
TEST_F(AccountsTest, ARecoveryCodeIsVoidAfterFiveWrongTriesAndANewOneStartsOver) {
    Admin().CreateAccount({.email = "r@x.org", .password = "oldpass"});
    // Returns the last recovery code found and marks the mails as sent, so the second call sees
    // only the second request's mail.
    auto code = [&] {
        std::string c;
        for (const auto& mail : Admin().Outbox(true)) {
            std::smatch m;
            if (std::regex_search(mail.body, m, std::regex("Recovery code: ([A-Z0-9]+)"))) c = m[1].str();
            Admin().MarkMailSent(mail.id);
        }
        return c;
    };
    Ok(0, "SendAccountRecoveryEmail", {{"Email", "r@x.org"}});
    const std::string first = code();
    const Json wrong{{"Email", "r@x.org"}, {"Code", first == "AAAAA" ? "BBBBB" : "AAAAA"}, {"Password", "newpass"}};
    // After the fifth wrong try even the right code is refused, and the old password still works
    // because nothing was reset.
    for (int i = 0; i < 5; ++i) Fail(0, "ResetPassword", wrong, Code::InvalidEmailOrPassword);
    Fail(0, "ResetPassword", {{"Email", "r@x.org"}, {"Code", first}, {"Password", "newpass"}}, Code::InvalidEmailOrPassword);
    Ok(0, "LoginWithEmail", {{"Email", "r@x.org"}, {"Password", "oldpass"}});

    Ok(0, "SendAccountRecoveryEmail", {{"Email", "r@x.org"}});
    const std::string second = code();
    // Four wrong tries leave one. If the five from before still counted, the right code on the
    // next line would be refused.
    for (int i = 0; i < 4; ++i) Fail(0, "ResetPassword", wrong, Code::InvalidEmailOrPassword);
    Ok(0, "ResetPassword", {{"Email", "r@x.org"}, {"Code", second}, {"Password", "newpass"}});
    Ok(0, "LoginWithEmail", {{"Email", "r@x.org"}, {"Password", "newpass"}});
}

}  // namespace
}  // namespace backendtest
