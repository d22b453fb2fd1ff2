// Friends and bans, seen from both sides.
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

// Plays three signed-in apps against one service and reads each friendship from both ends. Every
// relation is a pair of entries, one in each player's list, whose tags say what that side may do
// next. Changes go through server functions, apart from tags such as the pin, which have an
// operation of their own. Tests then compare the two lists, and at times the service's directory,
// because a change that reached one side alone would leave the pair inconsistent.
class FriendsTest : public BackendFixture {
protected:
    void SetUp() override { ids = Players(3); }
    Json Fn(std::size_t i, const std::string& name, Json param) {
        return Ok(i, "ExecuteFunction", {{"FunctionName", name}, {"FunctionParameter", std::move(param)}});
    }
    // Expects the refusal with exactly this code, so a call that fails for another reason does not
    // pass for the right one.
    Error FnFail(std::size_t i, const std::string& name, Json param, int code) {
        return Fail(i, "ExecuteFunction", {{"FunctionName", name}, {"FunctionParameter", std::move(param)}}, code);
    }
    // The tags app i's list holds for player `other`; null when there is no entry.
    Json TagsOf(std::size_t i, const std::string& other) {
        Json list = Ok(i, "GetFriendsList")["Friends"];
        for (const auto& f : list)
            if (f["FriendPlayFabId"] == other) return f["Tags"];
        // Null, not an empty array, so that a missing entry cannot be mistaken for an entry
        // without tags.
        return nullptr;
    }
    std::vector<std::string> ids;
};

TEST_F(FriendsTest, RequestAcceptPinAndRemoveSeenFromBothSides) {
    // One call writes both entries: "sender" in the list of player 0 and "receiver" in the list of
    // player 1.
    Fn(0, "SendFriendRequest", {{"FriendPlayFabId", ids[1]}, {"Name", "Player0"}, {"Language", "English"}});
    EXPECT_EQ(TagsOf(0, ids[1]), Json{"sender"});
    EXPECT_EQ(TagsOf(1, ids[0]), Json{"receiver"});
    // Only the receiver accepts.
    FnFail(0, "AcceptFriendRequest", {{"FriendPlayFabId", ids[1]}}, Code::NotAllowed);
    // The general tag operation must not be a way round the acceptance: the sender cannot confirm
    // his own pending request with it.
    Fail(0, "SetFriendTags", {{"FriendPlayFabId", ids[1]}, {"Tags", {"confirmed", "pin"}}}, Code::NotAllowed);
    Fn(1, "AcceptFriendRequest", {{"FriendPlayFabId", ids[0]}});
    EXPECT_EQ(TagsOf(0, ids[1]), Json{"confirmed"});
    EXPECT_EQ(TagsOf(1, ids[0]), Json{"confirmed"});
    Json entry = Ok(1, "GetFriendsList")["Friends"][0];
    EXPECT_EQ(entry["TitleDisplayName"], "Player0");

    Ok(0, "SetFriendTags", {{"FriendPlayFabId", ids[1]}, {"Tags", {"confirmed", "pin"}}});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The pin belongs to one side, so the other list stays as it was.
    EXPECT_EQ(TagsOf(0, ids[1]), (Json{"confirmed", "pin"}));
    EXPECT_EQ(TagsOf(1, ids[0]), Json{"confirmed"});
    // Three sets a client may not write on a confirmed friend: one that adds a ban, one that drops
    // "confirmed" and one that goes back to a pending request.
    for (Json bad : {Json{"confirmed", "ban"}, Json{"pin"}, Json{"sender"}}) {
        SCOPED_TRACE(bad.dump());
        Fail(0, "SetFriendTags", {{"FriendPlayFabId", ids[1]}, {"Tags", bad}}, Code::NotAllowed);
    }
    EXPECT_EQ(TagsOf(0, ids[1]), (Json{"confirmed", "pin"}));
    auto& dir = service->directory();
    EXPECT_TRUE(dir.AreFriends(ids[0], ids[1]));
    EXPECT_EQ(dir.ConfirmedFriends(ids[1]), std::vector<std::string>{ids[0]});

    // The same function that turns down a request also ends a confirmed friendship, and it removes
    // both entries, not just the caller's.
    Fn(1, "DenyFriendRequest", {{"FriendPlayFabId", ids[0]}});
    EXPECT_TRUE(TagsOf(0, ids[1]).is_null());
    EXPECT_TRUE(TagsOf(1, ids[0]).is_null());
    EXPECT_FALSE(dir.AreFriends(ids[0], ids[1]));
}

TEST_F(FriendsTest, BansStopRequestsAndOnlyTheBannerLiftsThem) {
    Fn(0, "BanRequest", {{"PlayerPlayFabId", ids[1]}});
    EXPECT_EQ(TagsOf(0, ids[1]), Json{"ban"});
    EXPECT_EQ(TagsOf(1, ids[0]), Json{"banned_by"});
    // The order of arguments matters: the first is the one who banned, the second the one who is
    // banned.
    EXPECT_TRUE(service->directory().HasBanned(ids[0], ids[1]));
    EXPECT_FALSE(service->directory().HasBanned(ids[1], ids[0]));
    FnFail(1, "SendFriendRequest", {{"FriendPlayFabId", ids[0]}, {"Name", "x"}, {"Language", "English"}}, Code::NotAllowed);
    // The banner cannot send a request either while his own ban stands.
    FnFail(0, "SendFriendRequest", {{"FriendPlayFabId", ids[1]}, {"Name", "x"}, {"Language", "English"}}, Code::NotAllowed);
    // Removing the entry would lift the ban, so the banned side is refused here.
    FnFail(1, "DenyFriendRequest", {{"FriendPlayFabId", ids[0]}}, Code::NotAllowed);
    EXPECT_EQ(TagsOf(0, ids[1]), Json{"ban"});
    // Both ways: each side holds both tags.
    Fn(1, "BanRequest", {{"PlayerPlayFabId", ids[0]}});
    EXPECT_EQ(TagsOf(1, ids[0]), (Json{"ban", "banned_by"}));
    EXPECT_EQ(TagsOf(0, ids[1]), (Json{"ban", "banned_by"}));
    // One call from a side that holds a ban clears the pair, including the ban set by the other
    // player.
    Fn(0, "DenyFriendRequest", {{"FriendPlayFabId", ids[1]}});
    EXPECT_TRUE(TagsOf(0, ids[1]).is_null());
    EXPECT_TRUE(TagsOf(1, ids[0]).is_null());
    // A request to oneself is bad input, a different code from the refusals caused by a ban.
    FnFail(0, "SendFriendRequest", {{"FriendPlayFabId", ids[0]}, {"Name", "x"}, {"Language", "English"}}, Code::InvalidParams);
    FnFail(0, "BanRequest", {{"PlayerPlayFabId", "0000000000000000"}}, Code::PlayerNotFound);
}

TEST_F(FriendsTest, FriendsPlusRequestsStopAtTheLimitRaisedForVip) {
    // Fills the list of player 0 with 50 confirmed friends and 50 sent requests, written straight
    // to the table so that no 100 accounts are needed. These rows have no counterpart on the other
    // side, which is enough because the list of player 0 is the one under test.
    for (int k = 0; k < 100; ++k)
        service->store().Execute("INSERT INTO friends (owner, other, tags, since) VALUES (?, ?, ?, 0)",
                                 {ids[0], "F" + std::to_string(k), std::string(k % 2 ? "confirmed" : "sender")});
    // A request from player 2 waits for an answer. Both halves are written, since accepting it
    // must turn both into "confirmed".
    service->store().Execute("INSERT INTO friends (owner, other, tags, since) VALUES (?, ?, 'receiver', 0)", {ids[0], ids[2]});
    service->store().Execute("INSERT INTO friends (owner, other, tags, since) VALUES (?, ?, 'sender', 0)", {ids[2], ids[0]});
    FnFail(0, "SendFriendRequest", {{"FriendPlayFabId", ids[1]}, {"Name", "x"}, {"Language", "English"}}, Code::LimitReached);
    FnFail(0, "AcceptFriendRequest", {{"FriendPlayFabId", ids[2]}}, Code::LimitReached);
    // The refused request left no half entry with player 1.
    EXPECT_TRUE(TagsOf(1, ids[0]).is_null());
    // The test clock starts on 2027-01-15, so this expiry lies ahead and the membership counts as
    // running.
    Admin().SetUserData(ids[0], "VipExpiry", "2027-02-01T00:00:00Z", true);
    Fn(0, "SendFriendRequest", {{"FriendPlayFabId", ids[1]}, {"Name", "x"}, {"Language", "English"}});
    // The two calls refused above now pass with nothing changed but the membership.
    Fn(0, "AcceptFriendRequest", {{"FriendPlayFabId", ids[2]}});
    EXPECT_EQ(TagsOf(1, ids[0]), Json{"receiver"});
    EXPECT_EQ(TagsOf(2, ids[0]), Json{"confirmed"});
}

}  // namespace
}  // namespace backendtest
