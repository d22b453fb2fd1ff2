// Account management on the local service: a name change and its charge, the generated-name
// search, a guest registering an e-mail with the code the service mailed and signing in with it
// on a second app, recovery, deletion, a transfer between two devices, biography and quick messages.
#include <gtest/gtest.h>

#include <regex>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"

namespace gatewaytest {
namespace {

class AccountTest : public GatewayRig {
protected:
    // Prepares the account on the service first and then gives the app's device the same id, so
    // that the gateway signs in to that account and not to a new one. The id must be set before
    // MakeGateway. With 0 coins the account keeps its starting balance.
    Player& Named(const std::string& id, const std::string& name, int level = 1, long long coins = 0) {
        const std::string pid = Admin().CreateAccount({.customId = id, .displayName = name});
        Admin().SetUserData(pid, "Shelem_XP", "0", true);
        Admin().SetUserData(pid, "Shelem_Level", std::to_string(level), true);
        if (coins) Admin().AddCoins(pid, coins);
        Player& p = AddApp(id);
        p.app->device().uniqueIdentifier = id;
        MakeGateway(p);
        EXPECT_TRUE(RunUntil([&] { return p.gateway->Ready; })) << id;
        Settle();
        return p;
    }
    // Runs one action as the given app and lets its answers arrive. The scope closes before
    // Settle, because stepping moves all the apps and not just this one.
    template <class F>
    void On(Player& p, F f) {
        {
            engine::App::Scope s(*p.app);
            f(*p.gateway);
        }
        Settle();
    }
    // Asks the service for the name, so a test can tell a stored change from one that exists only
    // in the gateway. The text is copied while the service is locked.
    std::string NameOnService(Player& p) {
        std::string name;
        service->Locked([&](backend::ServiceCore& core) { name = core.context().RequireAccount(p.gateway->PlayFabID).displayName; });
        return name;
    }
    // The code in the pending mail to `to`; the mail is then marked sent.
    std::string MailedCode(const std::string& to) {
        // Stays empty when no pending mail to the address holds a code; with several, the last one
        // wins. Mail to other addresses stays pending. Marking the mail as sent keeps a later call
        // from finding an old code again.
        std::string code;
        for (const auto& mail : Admin().Outbox(true)) {
            std::smatch m;
            if (mail.to != to) continue;
            if (std::regex_search(mail.body, m, std::regex("code: ([0-9A-Z]{5,6})"))) code = m[1].str();
            Admin().MarkMailSent(mail.id);
        }
        return code;
    }
    // Returns a reference, so the empty case needs a static object to refer to. Read it before the
    // next message arrives, since growth of the vector can move the entries.
    const std::pair<std::string, bool>& Last(Player& p) {
        static const std::pair<std::string, bool> none{"<none>", false};
        return p.messages.empty() ? none : p.messages.back();
    }
};

TEST_F(AccountTest, ANameChangeIsFreeFirstThenChargedByTheService) {
    Player& p = Named("ann", "Ann Start", 5, 3500);
    std::vector<std::string> accepted;
    p.gateway->NameUpdateCallBack.Add([&](const std::string& n) { accepted.push_back(n); });
    ASSERT_TRUE(p.gateway->FreeChangeName);

    // The name panel's free name writes no record.
    On(p, [](PlayFabGateway& g) { g.UpdateNameInGame("Ann Chosen", true); });
    EXPECT_EQ(NameOnService(p), "Ann Chosen");
    // The date still stands for "no change recorded", which is why the next change is free as
    // well.
    EXPECT_EQ(p.gateway->Data.PreviousNameChange, "2000-05-01T00:00:00.0000000");

    // The first change from the settings costs nothing; it starts the record.
    On(p, [](PlayFabGateway& g) { g.UpdateNameInGame("Ann Second", false); });
    EXPECT_EQ(p.gateway->NickName, "Ann Second");
    EXPECT_EQ(Admin().Balance(p.gateway->PlayFabID), 3500);
    EXPECT_NE(p.gateway->Data.PreviousNameChange, "2000-05-01T00:00:00.0000000");
    EXPECT_FALSE(p.gateway->FreeChangeName);

    // The next one is charged with the change, and the gateway holds the service's balance.
    service->AdvanceClock(60);
    // Kept for the comparison below. The service's clock stands still unless moved; without the 60
    // seconds above, both changes could carry the same time.
    const std::string first = p.gateway->Data.PreviousNameChange;
    On(p, [](PlayFabGateway& g) { g.UpdateNameInGame("Ann Third", false); });
    EXPECT_EQ(NameOnService(p), "Ann Third");
    // 3500 coins less the charge of 3000.
    EXPECT_EQ(Admin().Balance(p.gateway->PlayFabID), 500);
    EXPECT_EQ(p.gateway->Data.Coin, 500);
    EXPECT_NE(p.gateway->Data.PreviousNameChange, first);
    EXPECT_EQ(accepted, (std::vector<std::string>{"Ann Chosen", "Ann Second", "Ann Third"}));

    // Short of coins: refused, nothing changed; a name refused as free costs nothing either.
    On(p, [](PlayFabGateway& g) { g.UpdateNameInGame("Ann Fourth", false); });
    // The 500 coins left do not cover another 3000.
    EXPECT_FALSE(Last(p).second);
    EXPECT_EQ(NameOnService(p), "Ann Third");
    // Asking for a free change does not make it free: the record has been started, so the service
    // refuses.
    On(p, [](PlayFabGateway& g) { g.UpdateNameInGame("Ann Fifth", true); });
    EXPECT_EQ(NameOnService(p), "Ann Third");
    EXPECT_EQ(Admin().Balance(p.gateway->PlayFabID), 500);
    // Neither refused name reached the callback.
    EXPECT_EQ(accepted.size(), 3u);
}

TEST_F(AccountTest, TheGeneratedNameSearchRetriesThenGivesUpWithAMessage) {
    Player& a = Named("ann", "Ann", 1);
    Player& b = Named("bob", "Bob", 1);
    std::vector<std::string> accepted;
    a.gateway->NameUpdateCallBack.Add([&](const std::string& n) { accepted.push_back(n); });
    {
        // The scope covers only the start of the coroutine; the search itself advances as RunUntil
        // steps the frames.
        engine::App::Scope s(*a.app);
        a.gateway->StartCoroutine(a.gateway->FindFirstNickName());
    }
    ASSERT_TRUE(RunUntil([&] { return !accepted.empty(); }, 5));
    EXPECT_TRUE(std::regex_match(accepted[0], std::regex("Player [0-9]{4,5}"))) << accepted[0];
    // The name announced to the screens must be the one the service stored.
    EXPECT_EQ(NameOnService(a), accepted[0]);
    EXPECT_EQ(a.gateway->NewNameUpperLimit, 10000);

    // Every generated name refused: bounded tries, then one message, no endless search.
    Admin().AddBannedWord("Player");
    {
        engine::App::Scope s(*b.app);
        b.gateway->StartCoroutine(b.gateway->FindFirstNickName());
    }
    // Translated with the gateway's own word table, so the test does not depend on the wording.
    const std::string failed = words.Translate("GeneratedNameFailed");
    // Waits for the message rather than for a name, and allows 60 seconds because the search makes
    // many requests.
    ASSERT_TRUE(RunUntil([&] { return !b.messages.empty(); }, 60));
    EXPECT_EQ(Last(b), std::make_pair(failed, false));
    EXPECT_EQ(b.Sent("UpdateDisplayName"), PlayFabGateway::MaxGeneratedNameTries);
    // Ten more seconds of frames: an unchanged request count shows that the search has ended and
    // is not just pausing.
    Step(600);
    EXPECT_EQ(b.Sent("UpdateDisplayName"), PlayFabGateway::MaxGeneratedNameTries);
    EXPECT_EQ(b.gateway->NickName, "Bob");
}

TEST_F(AccountTest, AGuestRegistersAProvedAddressAndSignsInWithItOnASecondApp) {
    Player& g = SignedIn("guest");
    const std::string guest = g.gateway->PlayFabID;

    // Without the service's code the address is not added.
    On(g, [](PlayFabGateway& gw) { gw.RegisterEmail("me@x.org", "secret1", nullptr); });
    EXPECT_EQ(Last(g), std::make_pair(words.Translate(TranslateKey::ErrorFailedAuthenticate), false));
    // A refused registration must not leave sign-in data on the device.
    EXPECT_EQ(Secure(g, Keys::UserName), "<none>");

    std::vector<bool> sent;
    On(g, [&](PlayFabGateway& gw) { gw.SendVerificationCode("me@x.org", [&](bool ok) { sent.push_back(ok); }); });
    ASSERT_EQ(sent, std::vector<bool>{true});
    const std::string code = MailedCode("me@x.org");
    ASSERT_EQ(code.size(), 6u);
    std::vector<std::pair<bool, int>> checks;
    auto check = [&](const std::string& c) {
        On(g, [&](PlayFabGateway& gw) {
            gw.CheckVerificationCode("me@x.org", c, [&](bool ok, int left) { checks.emplace_back(ok, left); });
        });
    };
    // Picks a guess that is sure to be wrong, even if the mailed code happens to be "000000".
    check(code == "000000" ? "111111" : "000000");
    check(code);
    // The second value is the number of tries left: 4 after one wrong guess, and 0 with the
    // accepted code.
    EXPECT_EQ(checks, (std::vector<std::pair<bool, int>>{{false, 4}, {true, 0}}));

    int registered = 0;
    // The guest's own sign-in has been counted already, so the registration is measured as a
    // difference of one.
    const int logins = g.loginSuccesses;
    On(g, [&](PlayFabGateway& gw) { gw.RegisterEmail("me@x.org", "secret1", [&] { ++registered; }); });
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(g.loginSuccesses, logins + 1);
    EXPECT_EQ(Last(g), std::make_pair(words.Translate("SuccessfulEmailRegister"), true));
    EXPECT_EQ(g.gateway->PlayerEmail, "me@x.org");
    EXPECT_EQ(Secure(g, Keys::UserName), "me@x.org");

    // A second app signs in with the address and the password into the same account.
    Player& second = AddApp("second");
    // With a different device id, reaching the guest's account can only come from the address and
    // the password.
    second.app->device().uniqueIdentifier = "second-device";
    {
        engine::App::Scope s(*second.app);
        // The credentials must be stored before MakeGateway, because the new gateway signs in with
        // what it finds there.
        second.app->secure().Set(Keys::UserName, "me@x.org");
        second.app->secure().Set(Keys::PassWord, "secret1");
    }
    MakeGateway(second);
    ASSERT_TRUE(RunUntil([&] { return second.gateway->Ready; }));
    EXPECT_EQ(second.gateway->PlayFabID, guest);
    EXPECT_EQ(second.gateway->PlayerEmail, "me@x.org");
}

TEST_F(AccountTest, RecoveryTellsWhatTheServiceAnswered) {
    Player& p = SignedIn("p");
    std::vector<bool> outcomes;
    // Collects the three outcomes in order: a known address, an unknown one, and a request that
    // fails.
    p.gateway->ResetPasswordCallBack.Add([&](bool ok) { outcomes.push_back(ok); });
    Admin().CreateAccount({.email = "known@x.org", .password = "secret1"});
    On(p, [](PlayFabGateway& g) { g.ResetPassword("known@x.org"); });
    On(p, [](PlayFabGateway& g) { g.ResetPassword("unknown@x.org"); });  // answered alike
    // Both addresses were answered with success, so the mail is what shows that the known one was
    // acted on.
    EXPECT_FALSE(MailedCode("known@x.org").empty());
    {
        engine::App::Scope s(*p.app);
        // Applies to the next recovery request only, which is the one sent below.
        backend::Client::For(*p.app).ForceNextError("SendAccountRecoveryEmail", Code::ServiceUnavailable);
    }
    On(p, [](PlayFabGateway& g) { g.ResetPassword("known@x.org"); });
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Last(p), std::make_pair(words.Translate(TranslateKey::ErrorOffline), false));
}

TEST_F(AccountTest, DeletionIsAnsweredAndOnlyForTheOwnAccount) {
    Player& a = Named("ann", "Ann");
    Player& b = Named("bob", "Bob");
    std::vector<bool> answers;
    // A forged id is refused by the service.
    On(a, [&](PlayFabGateway& g) {
        // The id is swapped just while the request is made and put back at once, so the later
        // steps act on the right account.
        const std::string own = g.PlayFabID;
        g.PlayFabID = b.gateway->PlayFabID;
        g.DeleteMyAccount([&](bool ok) { answers.push_back(ok); });
        g.PlayFabID = own;
    });
    On(a, [&](PlayFabGateway& g) { g.DeleteMyAccount([&](bool ok) { answers.push_back(ok); }); });
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    On(b, [](PlayFabGateway& g) { g.GetPlayerInfo(g.PlayFabID); });
    // The forged request left no deletion mark on the second account.
    EXPECT_EQ(b.deleteRequests, 0);
    On(a, [](PlayFabGateway& g) { g.GetPlayerInfo(g.PlayFabID); });
    // Reading the own record is what reveals the pending deletion and raises the event.
    EXPECT_EQ(a.deleteRequests, 1);
    On(a, [](PlayFabGateway& g) {
        // Both requests leave in the same action, the cancellation first, so the read that follows
        // must find no pending deletion.
        g.CancelDeleteRequest();
        g.GetPlayerInfo(g.PlayFabID);
    });
    // Still 1: the last read did not raise the event again.
    EXPECT_EQ(a.deleteRequests, 1);
}

TEST_F(AccountTest, AnAccountMovesBetweenTwoDevicesAndEachForgetsOnlyOnSuccess) {
    Player& old = Named("old", "Old Hand", 12, 4321);
    Player& fresh = Named("fresh", "Fresh", 1);
    Player& other = Named("other", "Other", 1);
    // "Language" serves as a marker: if it is gone, the app has cleared its preferences.
    auto prefsHold = [](Player& p) {
        engine::App::Scope s(*p.app);
        return p.app->prefs().HasKey("Language");
    };
    for (Player* p : {&old, &fresh, &other}) {
        engine::App::Scope s(*p->app);
        p->app->prefs().SetString("Language", "English");
    }

    // A target that never asked: the receiving side fails, says so and keeps its preferences.
    std::vector<bool> results;
    // No request names this player as the target, so the claim has to fail although the source
    // account exists.
    On(other, [&](PlayFabGateway& g) { g.TransferAccount(old.gateway->PlayFabID, "Old Hand", [&](bool ok) { results.push_back(ok); }); });
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_TRUE(prefsHold(other));

    On(old, [&](PlayFabGateway& g) { g.SendTransferAccountRequest(fresh.gateway->PlayFabID); });
    // An assertion, because back() on an empty vector is undefined.
    ASSERT_FALSE(old.panels.empty());
    EXPECT_EQ(old.panels.back(), words.Translate("TransferRequestSent"));
    // The sending device clears its preferences once its request has been accepted, before the
    // other side has claimed the account.
    EXPECT_FALSE(prefsHold(old));
    EXPECT_EQ(Secure(old, Keys::DeviceId), "old");  // the guest id stays

    On(fresh, [](PlayFabGateway& g) { g.GetPlayerInfo(g.PlayFabID); });
    // The receiver learns the source from its own record, and the next step passes that id on, so
    // the test stops here if it is missing.
    ASSERT_EQ(fresh.gateway->Data.TransferFrom, old.gateway->PlayFabID);
    On(fresh, [&](PlayFabGateway& g) { g.TransferAccount(g.Data.TransferFrom, "Old Hand", [&](bool ok) { results.push_back(ok); }); });
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(fresh.panels.back(), words.Translate("TransferAccountSuccess"));
    EXPECT_FALSE(prefsHold(fresh));
    // The receiving account keeps its own id and takes over the coins and the name.
    EXPECT_EQ(Admin().Balance(fresh.gateway->PlayFabID), 4321);
    EXPECT_EQ(NameOnService(fresh), "Old Hand");
    On(fresh, [](PlayFabGateway& g) { g.GetPlayerInfo(g.PlayFabID); });
    // The full waiting time starts with the transfer just made.
    EXPECT_EQ(fresh.gateway->DaysLeftForTransferAccount(), 30);
}

TEST_F(AccountTest, DaysBeforeTheNextTransfer) {
    Player& p = SignedIn("p");
    struct Case {
        const char* what;
        // Empty stands for a player who has never transferred.
        std::optional<std::chrono::hours> since;
        int days;
    };
    // A started day counts in full: after 29 days and 23 hours one hour remains, which is reported
    // as 1. At exactly 30 days the wait is over, and longer gaps stay at 0 and do not turn
    // negative.
    const std::vector<Case> cases = {{"never", std::nullopt, 0},
                                     {"just now", std::chrono::hours(0), 30},
                                     {"29 days 23 hours", std::chrono::hours(29 * 24 + 23), 1},
                                     {"30 days", std::chrono::hours(30 * 24), 0},
                                     {"a year", std::chrono::hours(365 * 24), 0}};
    for (const auto& c : cases) {
        // Counted back from the gateway's own Now, so no clock has to be moved.
        if (c.since) p.gateway->LastTransferAccount = p.gateway->Now - *c.since;
        else p.gateway->LastTransferAccount.reset();
        EXPECT_EQ(p.gateway->DaysLeftForTransferAccount(), c.days) << c.what;
    }
}

TEST_F(AccountTest, BiographyIsPublicAndQuickMessagesResetOnlyForAMutedPlayer) {
    Player& a = Named("ann", "Ann");
    Player& b = Named("bob", "Bob");
    On(a, [](PlayFabGateway& g) { g.UpdatePlayerBio("Shelem every night"); });
    std::string bio = "<none>";
    // The second player reads the first one's record, which works only if the biography is stored
    // as public.
    On(b, [&](PlayFabGateway& g) { g.GetPlayerInfo(a.gateway->PlayFabID, [&](const Json& r) { bio = PlayFabGateway::GetPlayerBio(r); }); });
    EXPECT_EQ(bio, "Shelem every night");
    // A profile without the expected fields gives an empty text and no exception.
    EXPECT_EQ(PlayFabGateway::GetPlayerBio(Json::object()), "");

    On(a, [](PlayFabGateway& g) { g.UpdateQuickMessages({"Hi", "Well played"}); });
    // One write for the biography and one for the quick messages.
    EXPECT_EQ(a.Sent("UpdateUserData"), 2);
    // Sets up both conditions, the mute and a stored message, and then asks for the reset.
    auto reset = [&](bool mute, bool stored) {
        engine::App::Scope s(*a.app);
        a.gateway->Mute = mute;
        if (stored) a.app->prefs().SetString("GameChat0", "Hi");
        else a.app->prefs().DeleteKey("GameChat0");
        a.gateway->ResetQuickMessages();
    };
    const int writes = a.Sent("UpdateUserData");
    // Each condition alone, first a stored message without the mute and then the mute without a
    // message, must send nothing.
    reset(false, true);
    reset(true, false);
    Settle();
    EXPECT_EQ(a.Sent("UpdateUserData"), writes);
    reset(true, true);
    Settle();
    // With both conditions met exactly one write is sent.
    EXPECT_EQ(a.Sent("UpdateUserData"), writes + 1);
    engine::App::Scope s(*a.app);
    // The reset also removes the message stored on the device, so a second reset would find
    // nothing to do.
    EXPECT_FALSE(a.app->prefs().HasKey("GameChat0"));
}

}  // namespace
}  // namespace gatewaytest
