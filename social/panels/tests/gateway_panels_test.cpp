// Panel steps that the gateway decides with: the quick-line editor's level gate and where the
// lines are kept, and the friend counters against the friend limit.
#include "social/panels/tests/PanelsRig.h"

#include "core/constants/Keys.h"
#include "platform/backend/Directory.h"
#include "social/panels/QuickMessages.h"

namespace panelstest {
namespace {

// Checks panel behaviour that depends on gateway data, for players that each have an app, a
// gateway and panels of their own. A test changes the gateway's state or presses something on a
// panel inside On, then reads the panel's widgets, the app's prefs or the stored player data to
// see what came of it.
class GatewayPanels : public PanelsRig {};

// Levels 9 and 10 sit on either side of the gate. Both players make the same edits, so the level
// alone explains the different outcome.
TEST_F(GatewayPanels, QuickLinesAreSavedFromLevelTenLocallyAndInThePlayerData) {
    Player& young = AddPlayer("young", "Young", {.level = 9});
    Player& old = AddPlayer("old", "Old", {.level = 10});
    for (Player* p : {&young, &old}) {
        On(*p, [&] {
            p->panels.quickMessages->gameObject()->SetActive(true);
            // Before anything is saved, a slot shows the default phrase with the same index.
            EXPECT_EQ(p->panels.quickMessages->Messages[1]->text(), words->DefaultEnglishPhrases[1]);
            p->panels.quickMessages->Messages[0]->SetText("Yalla!");
            p->panels.quickMessages->Messages[2]->SetText("");
            p->panels.quickMessages->SaveMessages();
        });
    }
    EXPECT_TRUE(young.panels.dialogs.error->isOn());
    EXPECT_EQ(young.panels.dialogs.error->descriptionText, "You can write your own quick messages from level 10.");
    // A refused save leaves the editor open and, as checked next, writes nothing to the prefs.
    EXPECT_TRUE(young.panels.quickMessages->gameObject()->activeSelf());
    {
        // Prefs are read with the player's own app current, since each player has a separate app.
        engine::App::Scope s(*young.app);
        EXPECT_FALSE(young.app->prefs().HasKey("GameChat0"));
    }

    EXPECT_FALSE(old.panels.quickMessages->gameObject()->activeSelf()) << "a save closes the editor";
    {
        engine::App::Scope s(*old.app);
        EXPECT_EQ(old.app->prefs().GetString("GameChat0"), "Yalla!");
    }
    // A line saved empty stays empty; the default fills only a line never stored.
    On(old, [&] { old.panels.quickMessages->gameObject()->SetActive(true); });
    EXPECT_EQ(old.panels.quickMessages->Messages[0]->text(), "Yalla!");
    EXPECT_EQ(old.panels.quickMessages->Messages[2]->text(), "");
    // The expectations on the stored lines sit inside a callback and would pass unnoticed if it
    // never ran; this flag proves that it did.
    bool stored = false;
    On(old, [&] {
        // The same line has two keys: slot 0 is "GameChat0" in the local prefs and "Message0" in
        // the player data.
        backend::Client::Get().Call("GetUserData", {{"PlayFabId", old.id}, {"Keys", {"Message0", "Message2"}}},
                                    [&](const Json& r) {
                                        EXPECT_EQ(r["Data"]["Message0"]["Value"], "Yalla!");
                                        EXPECT_EQ(r["Data"]["Message2"]["Value"], "");
                                        stored = true;
                                    });
    });
    EXPECT_TRUE(stored);
}

TEST_F(GatewayPanels, CountersTurnYellowNearTheLimitAndRedAtIt) {
    Player& p = AddPlayer("ann", "Ann", {});
    struct Case {
        int count;
        const char* text;
        engine::Color color;
    };
    const engine::Color white{1, 1, 1, 1}, yellow{1, 0.92156863f, 0.015686275f, 1}, red{1, 0, 0, 1};
    // The cases stand on both sides of each change: 80 of 100 is still white, 81 to 99 are yellow,
    // and 100 is red.
    const Case cases[] = {{80, "80/100", white}, {81, "81/100", yellow}, {99, "99/100", yellow}, {100, "100/100", red}};
    for (const auto& c : cases) {
        On(p, [&] {
            p.gateway->FriendPlusRequestCount = c.count;
            p.gateway->BanCount = c.count;
            // The list passed is empty, yet the counters read 80 and more: the numbers come from
            // the gateway's counts, not from the size of the list.
            p.panels.friends->FriendListCallback({});
        });
        EXPECT_EQ(p.panels.friends->FriendCounter->text, c.text);
        EXPECT_EQ(p.panels.friends->FriendCounter->color, c.color) << c.count;
        EXPECT_EQ(p.panels.friends->BanCounter->text, c.text);
    }
    // An emptied list leaves no old count behind.
    On(p, [&] {
        // A count of 0 clears the text instead of showing "0/100".
        p.gateway->FriendPlusRequestCount = 0;
        p.gateway->BanCount = 0;
        p.panels.friends->FriendListCallback({});
    });
    EXPECT_EQ(p.panels.friends->FriendCounter->text, "");
    EXPECT_EQ(p.panels.friends->BanCounter->text, "");
}

TEST_F(GatewayPanels, TheBadgeRecountsReceivedRequestsAndWorksBeforeAnyListIsFetched) {
    Player& ann = AddPlayer("ann", "Ann", {});
    Player& bob = AddPlayer("bob", "Bob", {});
    On(ann, [&] { ann.gateway->SendFriendRequest(bob.id, "Bob"); });
    // Bob's gateway has to fetch his list before the badge can count Ann's request in it.
    On(bob, [&] { bob.gateway->GetFriends(); });
    On(bob, [&] { bob.panels.friends->ShowNewRequest(); });
    EXPECT_EQ(bob.panels.friends->new_requests, 1);
    On(bob, [&] {
        // Dropping the fetched list takes the badge from 1 to 0, so ShowNewRequest counts afresh
        // each time and does not add to the old number.
        bob.gateway->Friends.reset();
        bob.panels.friends->ShowNewRequest();
    });
    EXPECT_EQ(bob.panels.friends->new_requests, 0);
    EXPECT_FALSE(Shown(bob.panels.friends->NewRequest));
}

}  // namespace
}  // namespace panelstest
