/*
 * Runs several chat clients against one in-process service and checks sign-in, line order and
 * history, group channels, length limits and moderation. A test queues requests through its
 * clients, steps the cluster with Settle so that answers can travel back, then looks at what the
 * fixture recorded for each player or at the service's own view. The recorded lists keep growing
 * during a test, so later counts include earlier refusals and lines unless a list is cleared. The
 * protocol test needs no service and hands bytes straight to the decoders.
 */
#include <regex>

#include "platform/chat/tests/ChatFixture.h"

using namespace chattest;
using chat::CloseReason;
using chat::ConnectionState;

namespace {

class ChannelTest : public ChatFixture {};

bool IsLowerGuid(const std::string& s) {
    // The form of a random (version 4) GUID: the third group starts with 4 and the fourth with 8,
    // 9, a or b. Upper-case digits do not match. The expression is static so that it is compiled
    // only once.
    static const std::regex re("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(s, re);
}

TEST_F(ChannelTest, TheSessionTokenDecidesWhoSignsInAndTheNameCannotBeForged) {
    auto a = AddPlayer("A1C9D14DEC2D0FF2");
    EXPECT_EQ(C(a).UserId(), "A1C9D14DEC2D0FF2");
    // AddPlayer returns as soon as the client is connected, which is before the answer to its join
    // has come in; Settle gives that answer time to arrive.
    ASSERT_EQ(C(a).JoinedChannels().count("Global"), 0u) << "joined once the join answer is back";
    Settle();
    EXPECT_EQ(C(a).JoinedChannels().count("Global"), 1u) << "the default channel is joined from the welcome";

    C(a).SetUserName("SOMEONEELSE00000");
    Settle();
    ASSERT_EQ(H(a).refused.size(), 1u);
    // A refused name leaves the client's own user name empty; only the id behind the token is
    // accepted, as the next request shows.
    EXPECT_EQ(C(a).Handler().UserName(), "");
    C(a).SetUserName(ids[a]);
    Settle();
    EXPECT_EQ(C(a).Handler().UserName(), ids[a]);

    // A token that no backend session stands behind signs in nobody and is not retried.
    auto b = AddPlayer("B000000000000002", false);
    // AddPlayer was told not to connect, so the valid token it set can be replaced here. The
    // forged credentials also claim the first player's id, which must not help.
    C(b).SetCredentials("cardtable", "forged-token", "A1C9D14DEC2D0FF2");
    ASSERT_TRUE(C(b).Connect());
    ASSERT_TRUE(RunUntil([&] { return C(b).State() == ConnectionState::Disconnected; }));
    EXPECT_EQ(C(b).LastCloseReason(), CloseReason::AuthenticationFailed);
    // Leaves time for a retry to happen, so that the second look at the state would catch one.
    cluster.RunFor(60);
    EXPECT_EQ(C(b).State(), ConnectionState::Disconnected);
    EXPECT_FALSE(service.IsOnline("B000000000000002"));
}

TEST_F(ChannelTest, LinesComeBackToTheirSenderWithStableIdsAndIncreasingServerTimes) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    Settle();
    for (auto i : {a, b}) C(i).JoinChannel("lounge");
    Settle();
    // The clock stands still and then steps back: stamps still increase.
    C(a).SendLine("lounge", "one");
    C(b).SendLine("lounge", "two");
    Settle();
    // The first two lines were stamped at the same clock reading, and the third is stamped 5000 ms
    // earlier by the clock; the strict comparison below holds only if the service does not use the
    // raw reading.
    clockMs -= 5000;
    C(a).SendLine("lounge", "three");
    Settle();

    ASSERT_EQ(H(a).lines.size(), 3u) << "the sender hears its own lines";
    ASSERT_EQ(H(b).lines.size(), 3u);
    EXPECT_EQ(H(b).lines[0].Sender, ids[a]);
    EXPECT_EQ(H(b).lines[1].Sender, ids[b]);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(IsLowerGuid(H(a).lines[k].Id)) << H(a).lines[k].Id;
        EXPECT_EQ(H(a).lines[k].Id, H(b).lines[k].Id);
        if (k) {
            EXPECT_GT(H(a).lines[k].SentAt, H(a).lines[k - 1].SentAt);
        }
    }

    // History holds the same ids and times.
    H(b).lines.clear();
    C(b).Send(chat::wire::OpChannelHistory{"lounge", 100});
    Settle();
    ASSERT_EQ(H(b).lines.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(H(b).lines[k].Id, H(a).lines[k].Id);
        EXPECT_EQ(H(b).lines[k].SentAt, H(a).lines[k].SentAt);
        EXPECT_EQ(H(b).lines[k].Content, H(a).lines[k].Content);
    }
}

TEST_F(ChannelTest, GroupChannelsAreForTheGroupsMembersOnly) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    // Only a gets a role in G1, so b's attempts to join, write and read below all come from
    // outside the group.
    directory.SetGroupRole("G1", ids[a], "admins");
    Settle();
    C(a).CreateChannel("GGG-G1");
    C(a).JoinChannel("GGG-G1");
    C(b).JoinChannel("GGG-G1");
    C(b).Send(chat::wire::OpLine{"GGG-G1", "let me in"});
    C(b).Send(chat::wire::OpChannelHistory{"GGG-G1", 100});
    Settle();
    EXPECT_EQ(C(a).JoinedChannels().count("GGG-G1"), 1u);
    EXPECT_EQ(C(b).JoinedChannels().count("GGG-G1"), 0u) << "not a member of the group";
    EXPECT_EQ(H(b).refused.size(), 1u);
    EXPECT_TRUE(H(a).lines.empty());

    // Once the membership ends, the former member's lines are refused and it is taken out.
    directory.SetGroupRole("G1", ids[b], "members");
    C(b).JoinChannel("GGG-G1");
    Settle();
    C(b).SendLine("GGG-G1", "hello");
    Settle();
    EXPECT_EQ(H(a).lines.size(), 1u);
    directory.SetGroupRole("G1", ids[b], "");
    // b joined while it had a role, but that is not enough: the count of lines stays at one, and b
    // is gone from the member list afterwards.
    C(b).SendLine("GGG-G1", "still here?");
    Settle();
    EXPECT_EQ(H(a).lines.size(), 1u);
    EXPECT_EQ(service.ChannelMembers("GGG-G1"), std::vector<std::string>{ids[a]});
}

TEST_F(ChannelTest, LineLengthIsLimitedOnBothSides) {
    auto a = AddPlayer("A000000000000001");
    Settle();
    C(a).JoinChannel("lounge");
    Settle();
    // Persian letters take two bytes each: the limit counts characters.
    std::string atLimit;
    // The two bytes form one UTF-8 character, so atLimit holds MaxLineLength characters in twice
    // as many bytes. A limit counted in bytes would reject it.
    for (std::size_t k = 0; k < chat::MaxLineLength; ++k) atLimit += "\xd8\xb3";
    EXPECT_NE(C(a).SendLine("lounge", atLimit), 0u);
    EXPECT_EQ(C(a).SendLine("lounge", atLimit + "x"), 0u) << "the client does not send it";
    C(a).Send(chat::wire::OpLine{"lounge", atLimit + "x"});  // a client that skips the check
    Settle();
    // The one line is atLimit. The one refusal is for the frame sent past the client's check; the
    // line the client held back returned 0 and left no refusal.
    EXPECT_EQ(H(a).lines.size(), 1u);
    EXPECT_EQ(H(a).refused.size(), 1u);
}

TEST_F(ChannelTest, ModerationIsForAdministrators) {
    auto admin = AddPlayer("AD00000000000001");
    auto p = AddPlayer("B000000000000002");
    directory.SetAdministrator(ids[admin]);
    Settle();
    for (auto i : {admin, p}) C(i).JoinChannel("lounge");
    Settle();
    using A = chat::wire::OpModerate::Action;

    C(p).Send(chat::wire::OpModerate{A::Kick, "lounge", ids[admin]});
    // An empty channel name makes the action service-wide instead of tied to one channel. Both
    // requests come from an ordinary player and must be refused.
    C(p).Send(chat::wire::OpModerate{A::Ban, "", ids[admin]});
    Settle();
    EXPECT_EQ(H(p).refused.size(), 2u);
    EXPECT_EQ(C(admin).State(), ConnectionState::Connected);

    C(admin).Send(chat::wire::OpModerate{A::Silence, "lounge", ids[p]});
    Settle();
    C(p).SendLine("lounge", "can you hear me");
    Settle();
    // Two refusals from the attempts at moderation above, plus one for the line sent while
    // silenced.
    EXPECT_EQ(H(p).refused.size(), 3u);
    EXPECT_TRUE(H(admin).lines.empty());

    C(admin).Send(chat::wire::OpModerate{A::Kick, "lounge", ids[p]});
    Settle();
    EXPECT_EQ(H(p).left, std::vector<std::string>{"lounge"});
    C(admin).Send(chat::wire::OpModerate{A::Ban, "lounge", ids[p]});
    // p is already out of the channel after the kick, so what is tested here is that the ban stops
    // a new join.
    C(p).JoinChannel("lounge");
    Settle();
    EXPECT_EQ(C(p).JoinedChannels().count("lounge"), 0u) << "banned from the channel";

    // A service-wide ban ends the connection for good.
    C(admin).Send(chat::wire::OpModerate{A::Ban, "", ids[p]});
    ASSERT_TRUE(RunUntil([&] { return C(p).State() == ConnectionState::Disconnected; }));
    EXPECT_EQ(C(p).LastCloseReason(), CloseReason::Banned);
    cluster.RunFor(60);
    EXPECT_EQ(C(p).State(), ConnectionState::Disconnected);
    // Connect returning true only means that an attempt was started. The refusal shows when the
    // state falls back to Disconnected and the service does not list p as online.
    ASSERT_TRUE(C(p).Connect());
    ASSERT_TRUE(RunUntil([&] { return C(p).State() == ConnectionState::Disconnected; }));
    EXPECT_FALSE(service.IsOnline(ids[p]));
}

TEST(ChatProtocol, MalformedFramesAreRefusedNotRead) {
    // Each entry breaks at a different point: no bytes, cut-off JSON, an array instead of an
    // object, a missing body, an unknown kind, fields of the wrong type, and a kind that is not a
    // string. Both decoders must answer each with DecodeError; another exception type would fail
    // the test.
    const std::vector<std::string> frames = {
        "", "{", "[]", R"({"k":"Line"})", R"({"k":"Nope","b":{}})", R"({"k":"Line","b":{"message":5,"channel":5}})",
        R"({"k":5,"b":{}})"};
    for (const auto& f : frames) {
        SCOPED_TRACE(f);
        std::vector<std::uint8_t> bytes(f.begin(), f.end());
        EXPECT_THROW(chat::wire::DecodeEvent(bytes), chat::wire::DecodeError);
        std::uint32_t rid = 0;
        EXPECT_THROW(chat::wire::DecodeRequest(bytes, rid), chat::wire::DecodeError);
    }
    chat::wire::OpWhisper w{"B", "hi", {{"Action", "5"}}};
    // Starts at 0 so that reading 42 afterwards proves the decoder filled it in from the frame.
    std::uint32_t rid = 0;
    auto back = chat::wire::DecodeRequest(chat::wire::EncodeRequest(42, w), rid);
    EXPECT_EQ(rid, 42u);
    ASSERT_TRUE(std::holds_alternative<chat::wire::OpWhisper>(back));
    EXPECT_EQ(std::get<chat::wire::OpWhisper>(back).metadata, w.metadata);
}

}  // namespace
