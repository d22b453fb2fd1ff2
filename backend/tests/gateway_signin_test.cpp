// The sign-in chain against the local backend service: e-mail and guest sign-in, every refusal
// reaching the player with the right text, the stored credentials, the fixed custom id, the
// return of focus.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"

namespace gatewaytest {
namespace {

// Drives the gateway's sign-in end to end, one simulated app per player, and checks both what the
// player sees and what the service received. A test first prepares accounts through Admin() and
// the app's secure storage, then creates the gateway, which starts signing in by itself after a
// delay, and finally steps until a condition holds. Storage has to be filled before that delay
// runs out, since the stored e-mail and password decide between the e-mail and the guest route.
// The later tests skip this by starting from SignedIn and then move clocks, focus or scenes by
// hand.
class SignInTest : public GatewayRig {
protected:
    std::string Translated(TranslateKey key) { return words.Translate(key); }

    void StoreCredentials(Player& p, const std::string& email, const std::string& password) {
        // The scope makes this player's app the current one while its storage is written; it
        // closes on return, so callers that need the app afterwards open their own.
        engine::App::Scope s(*p.app);
        p.app->secure().Set(Keys::UserName, email);
        p.app->secure().Set(Keys::PassWord, password);
    }

    // Nothing that was typed as a secret reaches the log.
    static void ExpectNotLogged(const Player& p, const std::vector<std::string>& secrets) {
        // Log lines of every type are searched, and by substring, so a caller can pass a fragment
        // such as "@cardtable.test" to catch any address of that domain.
        for (const auto& l : p.logs)
            for (const auto& s : secrets) EXPECT_EQ(l.text.find(s), std::string::npos) << "logged: " << l.text;
    }
};

TEST_F(SignInTest, StoredEmailCredentialsSignInAndStay) {
    const std::string id = Admin().CreateAccount({.email = "ana@cardtable.test", .password = "hunter22", .displayName = "Ana"});
    Admin().SetUserData(id, "Hokm_XP", "12", true);
    Player& p = AddApp("ana");
    StoreCredentials(p, "ana@cardtable.test", "hunter22");
    PlayFabGateway& g = MakeGateway(p);

    // These 30 steps have to add up to less than the one-second delay, or the zero count below
    // would fail for a reason unrelated to the gateway.
    Step(30);
    EXPECT_EQ(p.Sent("LoginWithEmail"), 0) << "the sign-in waits a second after the start";
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    // Ready can be reached while other work is still under way; settling first means a second,
    // late sign-in request would show up in the counts.
    Settle();
    EXPECT_EQ(p.Sent("LoginWithEmail"), 1);
    EXPECT_EQ(p.Sent("LoginWithCustomId"), 0);
    EXPECT_EQ(g.PlayFabID, id);
    EXPECT_EQ(g.NickName, "Ana");
    EXPECT_EQ(g.PlayerEmail, "ana@cardtable.test");
    EXPECT_EQ(g.EntityType, "title_player_account");
    EXPECT_FALSE(g.EntityId.empty());
    ASSERT_TRUE(g.TokenExpiry.has_value());
    // The equality is exact: a token lasts 24 hours from the service's time of sign-in, so the
    // test relies on that clock standing at kStart until a test advances it.
    EXPECT_EQ(*g.TokenExpiry, PlayFabGateway::FromServiceTime(kStart + 24 * 3600));
    {
        // The PlayFabOperation calls are static and take no app, so the scope is what selects
        // whose gateway they answer for.
        engine::App::Scope s(*p.app);
        EXPECT_EQ(PlayFabOperation::ID(), id);
        EXPECT_EQ(PlayFabOperation::UserName(), "Ana");
        EXPECT_EQ(PlayFabOperation::instance(), &g);
    }
    EXPECT_EQ(Secure(p, Keys::UserName), "ana@cardtable.test");
    EXPECT_EQ(Secure(p, Keys::PassWord), "hunter22");
    EXPECT_EQ(p.loginSuccesses, 1);
    EXPECT_TRUE(p.messages.empty());
    ExpectNotLogged(p, {"ana@cardtable.test", "hunter22"});
}

TEST_F(SignInTest, GuestIdIsCreatedOnceThenReusedAndSurvivesAWipe) {
    Player& p = AddApp("guest");
    PlayFabGateway& g = MakeGateway(p);
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    Settle();
    // Kept to prove that the second sign-in below lands on the same account instead of creating
    // another.
    const std::string first = g.PlayFabID;
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(g.NewlyCreated);
    EXPECT_TRUE(p.Logged("Successfully created a guest account!"));
    EXPECT_EQ(p.Sent("LoginWithEmail"), 0) << "no stored e-mail: the guest id";
    const std::string deviceId = p.app->device().uniqueIdentifier;
    EXPECT_EQ(Secure(p, Keys::DeviceId), deviceId);
    {
        engine::App::Scope s(*p.app);
        EXPECT_EQ(p.app->prefs().GetString(Keys::DeviceId), deviceId);
    }

    // The same device signs in to the same account, which now has data of its own.
    Admin().SetUserData(first, "Hokm_XP", "3", true);
    // The first sign-in left this flag true. Clearing it by hand means the check further down
    // fails if the second sign-in sets it again.
    g.NewlyCreated = false;
    {
        engine::App::Scope s(*p.app);
        g.LoginGuest();
    }
    // Ready was already true before this call, so it cannot signal the second sign-in; the log
    // line for an existing guest account can.
    ASSERT_TRUE(RunUntil([&] { return p.Logged("Successfully signed in a guest account!"); }));
    Settle();
    EXPECT_EQ(g.PlayFabID, first);
    EXPECT_FALSE(g.NewlyCreated) << "an old account with data is not new";

    // Wiped preferences: the id comes back from secure storage, not from the device.
    {
        engine::App::Scope s(*p.app);
        // Both other sources are spoiled before the lookup: the preferences are emptied and the
        // device reports a new identifier. Only secure storage still holds the old id, so an
        // answer of "another-device" would mean the player had lost the guest account.
        p.app->prefs().DeleteAll();
        p.app->device().uniqueIdentifier = "another-device";
        EXPECT_EQ(g.GetDeviceID(), deviceId);
        // The lookup also repairs the wiped copy, which is why this check has to come after
        // GetDeviceID.
        EXPECT_EQ(p.app->prefs().GetString(Keys::DeviceId), deviceId);
    }
}

TEST_F(SignInTest, StoredEmailWithoutPasswordSignsInAsGuest) {
    Player& p = AddApp("half");
    {
        engine::App::Scope s(*p.app);
        // Only the e-mail is stored; the e-mail route needs both halves, so the gateway must go to
        // the guest route without trying the first.
        p.app->secure().Set(Keys::UserName, "half@cardtable.test");
    }
    PlayFabGateway& g = MakeGateway(p);
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    EXPECT_EQ(p.Sent("LoginWithEmail"), 0);
    EXPECT_EQ(p.Sent("LoginWithCustomId"), 1);
}

// Each refusal of a sign-in: the callbacks it reaches, the text, and whether the stored e-mail
// credentials survive it.
TEST_F(SignInTest, RefusedSignInsReachTheRightCallbackAndText) {
    // The banned and the deleted account each carry an e-mail and a custom id, so the same account
    // can be refused by both routes in the table below.
    const std::string banned = Admin().CreateAccount({.email = "ban@cardtable.test", .password = "secret1", .customId = "dev-ban"});
    const std::string gone = Admin().CreateAccount({.email = "gone@cardtable.test", .password = "secret1", .customId = "dev-gone"});
    Admin().CreateAccount({.email = "ok@cardtable.test", .password = "secret1"});
    // 36 hours of ban from the service's clock.
    Admin().Ban(banned, "Cheating", kStart + 36 * 3600);
    Admin().MarkDeleted(gone);

    // The ban ends 36 hours after kStart, which is 1.5 days, and a part of a day counts as a whole
    // one: 2 days.
    const std::string bannedText = "Your account has been suspended for 2 days. Reason: Cheating";
    struct Case {
        const char* name;
        bool email;  // else the guest sign-in with the device id below
        std::string user, password, device;
        bool offline;
        std::string message;
        // Whether the same text must also appear in a panel; when false, no panel may open at all.
        bool panel;
        // Checked for the e-mail rows only, because the guest rows store no credentials.
        bool credentialsKept;
    };
    // Wrong password, unknown account and deleted account forget the credentials, while being
    // offline or banned keeps them. A deleted account gives the generic text by e-mail but its own
    // text as a guest.
    const std::vector<Case> cases = {
        {"e-mail offline", true, "ok@cardtable.test", "secret1", "", true, Translated(TranslateKey::ErrorOffline), true, true},
        {"wrong password", true, "ok@cardtable.test", "wrong-pw", "", false,
         Translated(TranslateKey::ErrorInvalidCredentials), false, false},
        {"no such account", true, "nobody@cardtable.test", "secret1", "", false,
         Translated(TranslateKey::ErrorInvalidCredentials), false, false},
        {"e-mail banned", true, "ban@cardtable.test", "secret1", "", false, bannedText, true, true},
        {"e-mail deleted", true, "gone@cardtable.test", "secret1", "", false, Translated(TranslateKey::ErrorGeneric), false,
         false},
        {"guest offline", false, "", "", "dev-new", true, Translated(TranslateKey::ErrorOffline), true, true},
        {"guest banned", false, "", "", "dev-ban", false, bannedText, true, true},
        {"guest deleted", false, "", "", "dev-gone", false, words.Translate("ErrorAccountDeleted"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh app, so messages, panels, logs and request counts start from
        // nothing; the second argument puts the app online or offline.
        Player& p = AddApp(c.name, !c.offline);
        p.app->device().uniqueIdentifier = c.device;
        if (c.email) StoreCredentials(p, c.user, c.password);
        PlayFabGateway& g = MakeGateway(p);
        // Waits for the message, because Ready stays false after a refusal and would never end the
        // wait.
        ASSERT_TRUE(RunUntil([&] { return !p.messages.empty(); }));
        Settle();
        ASSERT_EQ(p.messages.size(), 1u);
        EXPECT_EQ(p.messages[0].first, c.message);
        EXPECT_FALSE(p.messages[0].second);
        if (c.panel) {
            ASSERT_EQ(p.panels.size(), 1u);
            EXPECT_EQ(p.panels[0], c.message);
        } else {
            EXPECT_TRUE(p.panels.empty());
        }
        if (c.email) {
            // One comparison covers both outcomes: the stored value must equal the typed one when
            // credentials are kept, and must differ when they are forgotten.
            EXPECT_EQ(Secure(p, Keys::UserName) == c.user, c.credentialsKept);
            EXPECT_EQ(Secure(p, Keys::PassWord) == c.password, c.credentialsKept);
            EXPECT_EQ(p.Count("Email Login Failed", engine::LogType::Error), 1);
        } else {
            EXPECT_EQ(p.Count("Guest Login failed", engine::LogType::Error), 1);
        }
        EXPECT_FALSE(g.Ready);
        EXPECT_TRUE(g.PlayFabID.empty());
        EXPECT_EQ(p.loginSuccesses, 0);
        // The offline rows must give 1 as well, so an attempt counts as sent even when it cannot
        // reach the service.
        EXPECT_EQ(p.Sent("LoginWithCustomId") + p.Sent("LoginWithEmail"), 1) << "no retry, no other kind of sign-in";
        ExpectNotLogged(p, {"@cardtable.test", "secret1", "wrong-pw"});
    }
}

// Only a refusal of the account forgets the credentials; a failing service keeps them.
TEST_F(SignInTest, ServerErrorKeepsTheStoredCredentials) {
    Admin().CreateAccount({.email = "ok@cardtable.test", .password = "secret1"});
    // The account and password are valid for both codes, so the forced error is the only cause of
    // failure and must not cost the player the stored sign-in.
    for (int code : {Code::InternalError, Code::InvalidParams}) {
        SCOPED_TRACE(code);
        Player& p = AddApp("server-error-" + std::to_string(code));
        StoreCredentials(p, "ok@cardtable.test", "secret1");
        {
            engine::App::Scope s(*p.app);
            // Armed before the gateway exists, so that its first e-mail sign-in is the request
            // that takes the error.
            backend::Client::For(*p.app).ForceNextError("LoginWithEmail", code, "the service failed");
        }
        MakeGateway(p);
        ASSERT_TRUE(RunUntil([&] { return !p.messages.empty(); }));
        EXPECT_EQ(p.messages[0].first, Translated(TranslateKey::ErrorGeneric));
        EXPECT_EQ(Secure(p, Keys::UserName), "ok@cardtable.test");
        EXPECT_EQ(Secure(p, Keys::PassWord), "secret1");
    }
}

// The ban notice: days from the server clock, both arguments, a missing reason left empty, and
// the 7-day text when the details cannot be read.
TEST_F(SignInTest, BanNoticeCountsDaysOnTheServerClock) {
    Player& p = SignedIn("clock");
    PlayFabGateway& g = *p.gateway;
    ASSERT_LT(g.Now - PlayFabGateway::FromServiceTime(kStart), std::chrono::seconds(1))
        << "the clock is the service's after sign-in";
    // Set after sign-in, when the gateway already runs on service time. Counting from this clock
    // would turn 36 hours into 41.5 days and show 42 instead of 2.
    deviceNow = PlayFabGateway::FromServiceTime(kStart - 40 * 86400.0);  // a device far behind

    struct Case {
        const char* name;
        std::map<std::string, std::vector<std::string>> details;
        std::string text;
    };
    const auto at = [](double t) { return backend::ServiceClock::FormatPlain(t); };
    // Part days round up and the count never falls below 1: 3 days and 60 seconds give 4, and a
    // ban that ended an hour ago gives 1. When the time cannot be read, the fallback replaces both
    // arguments, so "Spam" is missing from those texts too.
    const std::vector<Case> cases = {
        {"36 hours ahead", {{"Cheating", {at(kStart + 36 * 3600)}}}, "Your account has been suspended for 2 days. Reason: Cheating"},
        {"already past", {{"Spam", {at(kStart - 3600)}}}, "Your account has been suspended for 1 days. Reason: Spam"},
        {"no reason", {{"", {at(kStart + 3 * 86400 + 60)}}}, "Your account has been suspended for 4 days. Reason: "},
        {"no details", {}, "Your account has been suspended for 7 days. Reason: "},
        {"not a time", {{"Spam", {"next week"}}}, "Your account has been suspended for 7 days. Reason: "},
        {"a zone is not the ban format", {{"Spam", {at(kStart) + "Z"}}}, "Your account has been suspended for 7 days. Reason: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one signed-in app, so the previous notice has to go before the counts of
        // exactly one.
        p.messages.clear();
        p.panels.clear();
        engine::App::Scope s(*p.app);
        // The handler is called directly with a built error, which allows details that a ban made
        // through Admin() would not produce.
        g.AccountBanProcess(backend::Error{Code::AccountBanned, "AccountBanned", "banned", c.details});
        ASSERT_EQ(p.messages.size(), 1u);
        EXPECT_EQ(p.messages[0].first, c.text);
        EXPECT_FALSE(p.messages[0].second);
        ASSERT_EQ(p.panels.size(), 1u);
        EXPECT_EQ(p.panels[0], c.text);
    }
    // Unreadable details have to be handled as an ordinary case, without an exception reaching the
    // log.
    EXPECT_EQ(p.app->log().Count(engine::LogType::Exception), 0u);
}

TEST_F(SignInTest, FixedCustomIdIsADebugBuildsSetting) {
    const std::string fixed = Admin().CreateAccount({.customId = "tester-1", .displayName = "Tester"});
    const std::string mail = Admin().CreateAccount({.email = "ana@cardtable.test", .password = "hunter22"});
    Player& p = AddApp("custom");
    // Both routes are open, a stored e-mail and a fixed id, and they lead to different accounts,
    // so the resulting PlayFabID tells which one was taken.
    StoreCredentials(p, "ana@cardtable.test", "hunter22");
    PlayFabGateway& g = MakeGateway(p, "tester-1");
    ASSERT_TRUE(RunUntil([&] { return g.Ready; }));
    Settle();
    // The expected result depends on how the gateway was built, so a single run covers only one of
    // the two branches.
    if (PlayFabGateway::CustomIdHonoured) {
        EXPECT_EQ(g.PlayFabID, fixed) << "the fixed id wins over the stored e-mail";
        EXPECT_EQ(p.Sent("LoginWithEmail"), 0);
    } else {
        EXPECT_EQ(g.PlayFabID, mail) << "a release build ignores the fixed id";
        EXPECT_EQ(p.Count("only debug builds", engine::LogType::Warning), 1);
    }
    // The guest id is made and mirrored in both stores either way.
    engine::App::Scope s(*p.app);
    // Asked for explicitly, since neither branch above signs in with the guest id.
    g.GetDeviceID();
    EXPECT_EQ(p.app->secure().Get(Keys::DeviceId), p.app->device().uniqueIdentifier);
    EXPECT_EQ(p.app->prefs().GetString(Keys::DeviceId), p.app->device().uniqueIdentifier);
}

TEST_F(SignInTest, FocusSignsInAgainOnceTheTokenExpired) {
    Player& p = SignedIn("focus");
    PlayFabGateway& g = *p.gateway;
    const auto logins = [&] { return p.Sent("LoginWithCustomId"); };
    ASSERT_EQ(logins(), 1);

    // Within the token's life and fresh data: focus does nothing.
    g.LastDataUpdate = g.Now;
    p.app->SetFocus(false);
    p.app->SetFocus(true);
    Settle();
    EXPECT_EQ(logins(), 1);
    EXPECT_EQ(p.Sent("GetPlayerInfo"), 0);

    // Past the token's expiry: a new sign-in, not a refresh.
    service->AdvanceClock(25 * 3600);
    // The gateway's clock is moved separately from the service's. Its data is now more than an
    // hour old as well, so the absence of GetPlayerInfo below shows that an expired token takes
    // precedence over a refresh.
    g.Now = *g.TokenExpiry + std::chrono::seconds(1);
    p.app->SetFocus(false);
    p.app->SetFocus(true);
    ASSERT_TRUE(RunUntil([&] { return logins() == 2; }));
    Settle();
    EXPECT_EQ(p.Sent("GetPlayerInfo"), 0);
    // The second sign-in happens at 25 hours on the service's clock and its token lasts 24 more:
    // 25 + 24 = 49.
    EXPECT_EQ(*g.TokenExpiry, PlayFabGateway::FromServiceTime(kStart + 49 * 3600));
    EXPECT_EQ(p.loginSuccesses, 2);
}

TEST_F(SignInTest, FocusRefreshesDataAnHourOld) {
    Player& p = SignedIn("refresh");
    PlayFabGateway& g = *p.gateway;
    // Signing in does not stamp the data's age, so the first return of focus after it counts as
    // never refreshed.
    ASSERT_FALSE(g.LastDataUpdate.has_value());
    int refreshed = 0;
    g.MyInfoRefresh.Add([&](const Json&) { ++refreshed; });

    struct Case {
        const char* name;
        std::optional<std::chrono::minutes> age;  // none: never refreshed
        bool fetch;
    };
    // 59 and 60 minutes sit on either side of the limit, so a changed threshold or unit breaks one
    // of the rows.
    const std::vector<Case> cases = {
        {"never refreshed", std::nullopt, true},
        {"59 minutes", std::chrono::minutes(59), false},
        {"an hour", std::chrono::minutes(60), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.age) g.LastDataUpdate = g.Now - *c.age;
        else g.LastDataUpdate.reset();
        // The app is shared by all rows, so each one compares against the counts it started with.
        const int before = p.Sent("GetPlayerInfo");
        const int refreshedBefore = refreshed;
        // Focus is dropped first so that each row sees a real return to the app.
        p.app->SetFocus(false);
        p.app->SetFocus(true);
        Settle();
        EXPECT_EQ(p.Sent("GetPlayerInfo") - before, c.fetch ? 1 : 0);
        EXPECT_EQ(refreshed - refreshedBefore, c.fetch ? 1 : 0);
        if (c.fetch) {
            ASSERT_TRUE(g.LastDataUpdate.has_value());
            // A fetch must stamp the time again, or each later return of focus would fetch once
            // more.
            EXPECT_LT(g.Now - *g.LastDataUpdate, std::chrono::seconds(1));
        }
    }
    EXPECT_EQ(p.Sent("LoginWithCustomId"), 1);
}

TEST_F(SignInTest, OneGatewayPerAppKeptAcrossSceneLoads) {
    Player& p = SignedIn("single");
    engine::App::Scope s(*p.app);
    p.app->RegisterScene("Next", [](engine::App&) {});
    auto* second = engine::GameObject::Create("PlayFabOperation")->AddComponent<PlayFabGateway>();
    EXPECT_EQ(PlayFabOperation::instance(), p.gateway);
    // The plain pointer must not be used once the duplicate is destroyed; the reference turns
    // false at that point and can be tested.
    engine::Ref<PlayFabGateway> extra(second);
    p.app->LoadScene("Next");
    Step(2);
    EXPECT_FALSE(extra) << "a second gateway goes at once";
    EXPECT_EQ(PlayFabOperation::instance(), p.gateway);
    // The first gateway outlives the scene change with its sign-in intact, so a new scene does not
    // have to sign in again.
    EXPECT_TRUE(p.gateway->Ready);
}

}  // namespace
}  // namespace gatewaytest
