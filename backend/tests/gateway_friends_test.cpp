// Friends across apps: each change read back from both players' lists, the local refusals and
// the entries the service keeps without a display name.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"

namespace gatewaytest {
namespace {

using Tags = std::vector<std::string>;

// These tests put several players, each in an app of its own, on one shared service and check what
// a friend operation does to the lists of both. Named prepares a signed-in player, On runs an
// operation inside that player's app scope and lets it settle, and Fetch asks for the list again
// before it looks up the other player's tags. A change made by one player is therefore judged from
// what the service returns to each side, while the limit test looks at the count of calls sent.
class FriendsTest : public GatewayRig {
protected:
    // The account gets its display name before the app exists, and the device identifier is set
    // before MakeGateway, so the sign-in can find that account. Ready alone is not enough here:
    // the wait also needs Friends to hold a value, which shows that the first list has arrived.
    Player& Named(const std::string& id, const std::string& name) {
        Admin().CreateAccount({.customId = id, .displayName = name});
        Player& p = AddApp(id);
        p.app->device().uniqueIdentifier = id;
        MakeGateway(p);
        EXPECT_TRUE(RunUntil([&] { return p.gateway->Ready && p.gateway->Friends.has_value(); })) << id;
        Settle();
        return p;
    }
    // Fetches the list again and answers the player's tags for `other` ("-" when absent).
    Tags Fetch(Player& p, Player& other) {
        bool done = false;
        {
            // The scope covers only the request and closes before RunUntil steps the apps. The
            // callback writes to the local `done`, so the wait has to stay in this function.
            engine::App::Scope s(*p.app);
            p.gateway->GetFriends([&](const std::vector<Json>&) { done = true; });
        }
        EXPECT_TRUE(RunUntil([&] { return done; }));
        auto it = p.gateway->FriendsID.find(other.gateway->PlayFabID);
        return it == p.gateway->FriendsID.end() ? Tags{"-"} : it->second;
    }
    template <class F>
    void On(Player& p, F f) {
        engine::App::Scope s(*p.app);
        f(*p.gateway);
        Settle();
    }
};

TEST_F(FriendsTest, RequestAcceptPinBanAndRemoveReadBackFromBothSides) {
    Player& a = Named("ann", "Ann");
    Player& b = Named("bob", "Bob");
    const std::string bid = b.gateway->PlayFabID, aid = a.gateway->PlayFabID;

    On(a, [&](PlayFabGateway& g) { g.SendFriendRequest(bid, "Bob"); });
    EXPECT_EQ(Fetch(a, b), Tags{"sender"});
    EXPECT_EQ(Fetch(b, a), Tags{"receiver"});
    ASSERT_FALSE(a.messages.empty());
    EXPECT_TRUE(a.messages.back().second);
    // Only the sender's counter rises, so a player's own limit is not used up by requests from
    // others.
    EXPECT_EQ(a.gateway->FriendPlusRequestCount, 1);
    EXPECT_EQ(b.gateway->FriendPlusRequestCount, 0);  // a received request is not counted

    On(b, [&](PlayFabGateway& g) { g.AcceptFriendRequest(aid); });
    EXPECT_EQ(Fetch(a, b), Tags{"confirmed"});
    EXPECT_EQ(Fetch(b, a), Tags{"confirmed"});
    EXPECT_TRUE(a.gateway->IsThisMyFriendById(bid));
    EXPECT_TRUE(b.gateway->IsThisMyFriendByName("Ann"));

    int pinned = 0;
    // The callback fires for a pin and for an unpin, which is why the count reaches 2 below.
    b.gateway->PinFriendCallback.Add([&] { ++pinned; });
    On(b, [&](PlayFabGateway& g) { g.PinFriend(aid, true); });
    EXPECT_EQ(pinned, 1);
    EXPECT_TRUE(b.gateway->IsThisFriendPinned(aid));
    // The pin is a second tag on the side of the player who set it; the friend's list stays at
    // "confirmed". The outer parentheses keep the comma in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Fetch(b, a), (Tags{"confirmed", "pin"}));
    EXPECT_EQ(Fetch(a, b), Tags{"confirmed"});
    On(b, [&](PlayFabGateway& g) { g.PinFriend(aid, false); });
    EXPECT_EQ(pinned, 2);
    EXPECT_EQ(Fetch(b, a), Tags{"confirmed"});

    // A ban replaces the friendship instead of adding to it: the banned side is left with
    // "banned_by" alone. HateThisPlayerById answers for the one who bans, BeefWithThisPlayerById
    // for the one who is banned.
    On(a, [&](PlayFabGateway& g) { g.SendBanRequest(bid); });
    EXPECT_TRUE(a.gateway->HateThisPlayerById(bid));
    EXPECT_EQ(Fetch(b, a), Tags{"banned_by"});
    EXPECT_TRUE(b.gateway->BeefWithThisPlayerById(aid));
    EXPECT_FALSE(b.gateway->HateThisPlayerById(aid));
    EXPECT_EQ(a.gateway->BanCount, 1);

    // A request past a ban is refused by the service: never shown as sent.
    const auto shown = b.messages.size();
    On(b, [&](PlayFabGateway& g) { g.SendFriendRequest(aid, "Ann"); });
    // Only messages added since `shown` are checked, and having none at all passes too.
    for (auto i = shown; i < b.messages.size(); ++i) EXPECT_FALSE(b.messages[i].second) << b.messages[i].first;
    EXPECT_EQ(Fetch(a, b), Tags{"ban"});

    // Lifting the ban does not bring back the earlier friendship: both lists lose the entry.
    On(a, [&](PlayFabGateway& g) { g.RemoveFriendBan(bid); });
    EXPECT_EQ(Fetch(a, b), Tags{"-"});
    EXPECT_EQ(Fetch(b, a), Tags{"-"});
    EXPECT_FALSE(b.gateway->BeefWithThisPlayerById(aid));
}

TEST_F(FriendsTest, LimitsAndBansAreRefusedLocallyWithoutACall) {
    Player& a = Named("ann", "Ann");
    struct Case {
        const char* what;
        int friends, bans;
        bool ban;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"friends at the limit", 100, 0, false, "MaximumFriendsFree"},
        {"bans at the limit", 0, 100, true, "MaximumBanFree"},
    };
    for (const auto& c : cases) {
        On(a, [&](PlayFabGateway& g) {
            g.FriendPlusRequestCount = c.friends;
            g.BanCount = c.bans;
            // The count is compared inside the same call, before On settles, so a request has to
            // be counted as soon as it is sent.
            const int before = a.Sent("ExecuteFunction");
            if (c.ban) g.SendBanRequest("00000000DEADBEEF");
            else g.SendFriendRequest("00000000DEADBEEF", "x");
            EXPECT_EQ(a.Sent("ExecuteFunction"), before) << c.what;
        });
        ASSERT_FALSE(a.messages.empty());
        EXPECT_EQ(a.messages.back(), std::make_pair(words.Translate(c.key), false)) << c.what;
    }
    On(a, [&](PlayFabGateway& g) {
        // One below the limit: 99 still lets the request out, while 100 was refused above.
        g.FriendPlusRequestCount = 99;
        const int before = a.Sent("ExecuteFunction");
        g.SendFriendRequest("00000000DEADBEEF", "x");
        EXPECT_EQ(a.Sent("ExecuteFunction"), before + 1);
    });
}

TEST_F(FriendsTest, AnEntryWithoutDisplayNameIsKeptAndFetchedOnce) {
    Player& a = Named("ann", "Ann");
    Admin().CreateAccount({.customId = "nameless"});
    Player& c = AddApp("nameless");
    c.app->device().uniqueIdentifier = "nameless";
    MakeGateway(c);
    ASSERT_TRUE(RunUntil([&] { return c.gateway->Ready; }));
    Settle();
    On(c, [&](PlayFabGateway& g) { g.SendFriendRequest(a.gateway->PlayFabID, ""); });
    // Both counts are taken after the request was sent, so the differences below come from the
    // single Fetch and the settling after it.
    const int fetches = a.Sent("GetFriendsList"), calls = a.Sent("ExecuteFunction");
    EXPECT_EQ(Fetch(a, c), Tags{"receiver"});
    Settle();
    EXPECT_EQ(a.Sent("GetFriendsList"), fetches + 1);
    EXPECT_EQ(a.Sent("ExecuteFunction"), calls);
    // The entry is found by id in FriendsID, yet it adds nothing to the list of names.
    EXPECT_TRUE(a.gateway->FriendsName.empty());
}

}  // namespace
}  // namespace gatewaytest
