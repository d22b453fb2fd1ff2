// The app's message handler against a scripted service: which requests go out for each answer.
#include <gtest/gtest.h>

#include <deque>

#include "platform/chat/Chat.h"
#include "platform/engine/Engine.h"
#include "social/CustomChatConnectionBehavior.h"
#include "social/tests/HubFixture.h"

namespace {

using namespace chat;
using hubtest::Numbered;

// Takes the place of the network. Frames the client sends are decoded into sent, and events queued
// in incoming are handed over at the next poll. Both containers belong to the fixture, because the
// client takes ownership of the transport while the test still needs to read and fill them.
class ScriptedTransport : public Transport {
public:
    std::vector<wire::Request>* sent;
    std::deque<Arrival>* incoming;
    bool open = false;
    ScriptedTransport(std::vector<wire::Request>* s, std::deque<Arrival>* in) : sent(s), incoming(in) {}
    // The assignment is also the result, so opening succeeds every time.
    bool Open(bool) override { return open = true; }
    bool IsOpen() const override { return open; }
    void Send(std::vector<std::uint8_t> frame, double) override {
        // The decoder also gives back a request id; the tests compare only the requests, so it is
        // dropped.
        std::uint32_t rid = 0;
        sent->push_back(wire::DecodeRequest(frame, rid));
    }
    void Close() override { open = false; }
    std::vector<Arrival> Poll(double) override {
        std::vector<Arrival> out(incoming->begin(), incoming->end());
        // Emptied after the copy, so each queued event is delivered once.
        incoming->clear();
        return out;
    }
    // Anything waiting is due immediately, and an empty queue has no due time; the script adds no
    // network delay.
    std::optional<double> NextDue(double now) const override {
        return incoming->empty() ? std::nullopt : std::optional<double>(now);
    }
};

class ConnectionTest : public ::testing::Test {
protected:
    engine::App app{engine::AppOptions{.name = "me", .echoLog = false}};
    engine::Cluster cluster{{&app}};
    std::vector<wire::Request> sent;
    std::deque<Transport::Arrival> incoming;
    social::CustomChatConnectionBehavior* fc = nullptr;
    std::vector<ChatMessage> lines;
    std::vector<Whisper> whispers;

    void SetUp() override {
        engine::App::Scope s(app);
        // The transport is replaced before the behaviour is created and before Connect, so no
        // request can go out by another way.
        Client::For(app).SetTransport(std::make_unique<ScriptedTransport>(&sent, &incoming));
        fc = engine::GameObject::Create("ChatHub")->AddComponent<social::CustomChatConnectionBehavior>();
        fc->client().Subscribe<wire::EvLine>([this](const wire::EvLine& e) { lines.push_back(e.message); });
        fc->client().Subscribe<wire::EvWhisper>([this](const wire::EvWhisper& e) { whispers.push_back(e.whisper); });
        fc->SetCredentials("cardtable", "token", "ME00000000000001");
        ASSERT_TRUE(fc->client().Connect());
        // Without this, the first counts in the tests would include a request that is no answer to
        // a scripted event.
        sent.clear();  // the sign-in
    }
    // Only queues the event; the handler sees it during the next Step.
    void Say(const wire::Event& e) { incoming.push_back({wire::EncodeEvent(e)}); }
    void Step(int n = 1) { cluster.Step(n); }
    template <class Op>
    std::vector<Op> Sent() const {
        // Picks one kind of request out of everything sent since the last sent.clear(), in the
        // order of sending.
        std::vector<Op> out;
        for (const auto& r : sent)
            if (auto* op = std::get_if<Op>(&r)) out.push_back(*op);
        return out;
    }
    void Welcome(std::vector<ChannelInfo> channels) {
        Say(wire::EvWelcome{"ME00000000000001", "me#1", std::move(channels)});
        Step();
    }
};

TEST_F(ConnectionTest, AWelcomeWithoutChannelsEndsTheConnectionForGood) {
    Welcome({});
    EXPECT_EQ(fc->client().State(), ConnectionState::Disconnected);
    EXPECT_EQ(fc->client().LastCloseReason(), CloseReason::NoChannels);
    // Two minutes of app time give a reconnect every chance to happen; the client has to stay
    // disconnected.
    cluster.RunFor(120);
    EXPECT_EQ(fc->client().State(), ConnectionState::Disconnected);
}

TEST_F(ConnectionTest, TheWelcomeJoinsAsksForHistoryExceptOnGlobalAndAsksForTheWhispers) {
    // Global and GGG-G1 have the first flag set and end up joined; only Global has the second, and
    // only it is asked to join. lounge has neither, so it is not joined and nothing is requested
    // for it.
    Welcome({{"Global", true, true, false}, {"GGG-G1", true, false, false}, {"lounge", false, false, false}});
    EXPECT_EQ(fc->client().JoinedChannels().size(), 2u);
    EXPECT_FALSE(fc->client().JoinedChannels().at("Global").CanLeave);
    auto history = Sent<wire::OpChannelHistory>();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].channel, "GGG-G1");
    EXPECT_EQ(history[0].limit, 100);
    auto joins = Sent<wire::OpJoinChannel>();
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].channel, "Global");
    auto wh = Sent<wire::OpWhisperHistory>();
    ASSERT_EQ(wh.size(), 1u);
    // The whisper history is asked for once, under the user's own id, and not limited to new
    // whispers.
    EXPECT_EQ(wh[0].user, "ME00000000000001");
    EXPECT_FALSE(wh[0].onlyNew);

    // Drops the requests caused by the welcome, so that the next count covers only the two joins.
    sent.clear();
    Say(wire::EvJoin{"Global", true, {}, false});
    Say(wire::EvJoin{"GGG-G1", true, {}, false});
    Step();
    ASSERT_EQ(Sent<wire::OpChannelHistory>().size(), 1u) << "a join asks for history, except for Global";
    EXPECT_EQ(Sent<wire::OpChannelHistory>()[0].channel, "GGG-G1");
}

TEST_F(ConnectionTest, ChannelHistoryIsReplayedOldestFirstSpacedAndWhisperHistoryAtOnce) {
    Welcome({{"Global", false, true, false}});
    Say(wire::EvUserName{"ME00000000000001"});
    std::vector<ChatMessage> newestFirst;
    // Runs from id4 with time 1004 down to id0 with time 1000, newest first, so the replay has to
    // turn the order round to start with id0.
    for (int k = 4; k >= 0; --k) newestFirst.push_back({Numbered("id", k), "GGG-G1", "X", "0:x", 1000 + k});
    Say(wire::EvChannelHistory{"GGG-G1", newestFirst});
    Say(wire::EvWhisperHistory{"ME00000000000001",
                               {{"w2", "X", "", "second", {}, 20, false}, {"w1", "X", "", "first", {}, 10, false}}});
    Step();
    // Both whispers arrive in the same frame, without the spacing of the channel lines, and also
    // turned round: "second" (time 20) was listed before "first" (time 10).
    ASSERT_EQ(whispers.size(), 2u);
    EXPECT_EQ(whispers[0].Content, "first");
    EXPECT_EQ(whispers[0].Recipient, "ME00000000000001") << "a history whisper without recipient is the own";
    ASSERT_EQ(lines.size(), 1u) << "one line, then the next after 25 ms";
    EXPECT_EQ(lines[0].Id, "id0");
    // Four lines are left at 25 ms each, about 0.1 s, so 0.2 s is enough for the rest.
    cluster.RunFor(0.2);
    ASSERT_EQ(lines.size(), 5u);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(lines[k].Id, Numbered("id", k));
}

TEST_F(ConnectionTest, KicksBansAndEmptyGroupRequests) {
    Welcome({{"Global", false, true, false}, {"GGG-G1", true, false, false}});
    sent.clear();
    // An empty user list sends nothing at all, and neither does a whisper whose recipient or text
    // is only spaces.
    fc->SendRegisterGroup("friends", {});
    fc->RemoveUserFromGroup("friends", {});
    fc->WhisperWithMetadata("  ", "hi", "Action", "3");
    fc->WhisperWithMetadata("B", " ", "Action", "3");
    EXPECT_TRUE(sent.empty());
    fc->SendRegisterGroup("friends", {"B1", "C1"});
    // Two ids travel in one subscribe request, not in one each.
    ASSERT_EQ(Sent<wire::OpSubscribe>().size(), 1u);
    EXPECT_EQ(Sent<wire::OpSubscribe>()[0].mask, 11);

    Say(wire::EvKick{""});
    Step();
    EXPECT_EQ(fc->client().JoinedChannels().count("GGG-G1"), 1u) << "a kick naming no channel changes nothing";
    Say(wire::EvBan{"GGG-G1"});
    Step();
    // A ban that names a channel removes just that channel; the client stays connected.
    EXPECT_EQ(fc->client().JoinedChannels().count("GGG-G1"), 0u);
    EXPECT_TRUE(fc->client().IsConnected());
    Say(wire::EvBan{""});
    Step();
    // Unlike the ban on GGG-G1, this one ends the whole connection, and the close reason records
    // it as a ban.
    EXPECT_EQ(fc->client().State(), ConnectionState::Disconnected);
    EXPECT_EQ(fc->client().LastCloseReason(), CloseReason::Banned);
}

}  // namespace
