// The chat service on the game backend's facts: players sign in to the backend and chat with the
// session token it gave them.
#include <gtest/gtest.h>

#include "platform/backend/Admin.h"
#include "platform/backend/Client.h"
#include "platform/backend/Service.h"
#include "platform/backend/ServiceCore.h"
#include "platform/chat/BackendDirectory.h"
#include "platform/chat/Chat.h"
#include "platform/engine/Engine.h"

namespace {

backend::ServiceOptions BackendOptions() {
    backend::ServiceOptions o;
    // In seconds, while chat stamps are in milliseconds: the whisper test below expects at least
    // 1799971200000, this value times 1000.
    o.manualClockStart = 1799971200.0;
    o.cheapPasswordHashing = true;
    return o;
}

class BackendDirectoryTest : public ::testing::Test {
protected:
    // The order of these three members matters: the directory is built from the backend service,
    // and the chat service from the directory, whose clock Options() reads. Moving one up would
    // use an object that is not constructed yet; destruction runs the other way round.
    backend::Service backendService{BackendOptions()};
    chat::BackendDirectory directory{backendService.directory()};
    chat::Service chatService{directory, Options()};
    std::vector<std::unique_ptr<engine::App>> apps;
    std::vector<std::string> ids;
    std::vector<std::vector<chat::Whisper>> heard;
    engine::Cluster cluster;

    chat::ServiceOptions Options() {
        chat::ServiceOptions o;
        // With no clock set, the chat would stamp by the system clock; this one keeps it on the
        // backend's time, which the tests move by hand.
        o.clock = directory.Clock();
        return o;
    }

    // Signs a guest in on the backend, then in to the chat with the backend's token.
    std::size_t SignIn(const std::string& customId) {
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = customId, .echoLog = false}));
        engine::App& a = *apps.back();
        cluster.Add(a);
        backendService.Attach(a);
        chatService.Attach(a);
        // apps, ids and heard grow together, one entry per sign-in, so a player's index is the
        // same in all of them.
        heard.emplace_back();
        std::size_t i = apps.size() - 1;
        bool done = false;
        {
            engine::App::Scope s(a);
            backend::Client::For(a).Call("LoginWithCustomId", {{"CustomId", customId}, {"CreateAccount", true}},
                                         [&](const backend::Json&) { done = true; });
        }
        // Only the success callback sets done, so a login that gives no result shows up here as a
        // wait that runs out. The callback writes to a local, which is why the wait belongs in
        // this function.
        EXPECT_TRUE(cluster.RunUntil([&] { return done; }, 600));
        backend::Client& b = backend::Client::For(a);
        ids.push_back(b.PlayFabId());
        chat::Client& c = chat::Client::For(a);
        // Captures the index and not a reference to heard[i], because a later sign-in may
        // reallocate the outer vector and leave such a reference dangling.
        c.Subscribe<chat::wire::EvWhisper>([this, i](const chat::wire::EvWhisper& e) { heard[i].push_back(e.whisper); });
        c.SetCredentials("cardtable", b.SessionTicket(), b.PlayFabId());
        EXPECT_TRUE(c.Connect());
        EXPECT_TRUE(cluster.RunUntil([&] { return c.IsConnected(); }, 600));
        return i;
    }
    chat::Client& C(std::size_t i) { return chat::Client::For(*apps.at(i)); }
    // A server function on the backend, from app i, run to its answer.
    void Fn(std::size_t i, const std::string& name, backend::Json param) {
        bool done = false;
        {
            engine::App::Scope s(*apps.at(i));
            backend::Client::For(*apps[i]).Call(
                "ExecuteFunction", {{"FunctionName", name}, {"FunctionParameter", std::move(param)}},
                [&](const backend::Json&) { done = true; },
                [&](const backend::Error& e) {
                    // An error fails the test but also sets done, so that the wait below ends at
                    // once instead of using up its 600 frames.
                    ADD_FAILURE() << name << ": " << e.ErrorReport();
                    done = true;
                });
        }
        EXPECT_TRUE(cluster.RunUntil([&] { return done; }, 600));
    }
};

// One pair of players goes through the whole test and state carries over: after the first whisper,
// heard[b] must stay at one entry through every later refusal.
TEST_F(BackendDirectoryTest, PlayersChatAsTheBackendSignedThemInAndOnlyWhileTheSessionLasts) {
    auto a = SignIn("guest-a");
    auto b = SignIn("guest-b");
    EXPECT_EQ(C(a).UserId(), ids[a]);
    C(a).SendWhisper(ids[b], "salam");
    cluster.Step(4);
    ASSERT_EQ(heard[b].size(), 1u);
    EXPECT_EQ(heard[b][0].Sender, ids[a]) << "the sender is the backend's player behind the token";
    EXPECT_GE(heard[b][0].SentAt, 1799971200000);

    // Presence reaches a friend once the backend confirms the friendship.
    std::vector<chat::UserEvent> events;
    C(a).Subscribe<chat::wire::EvUserEvent>([&](const chat::wire::EvUserEvent& e) { events.push_back(e.event); });
    C(a).Send(chat::wire::OpAddToGroup{"friends", {ids[b]}, false});
    C(a).Send(chat::wire::OpSubscribe{"friends", 11});
    C(b).Send(chat::wire::OpSetMetadata{{{"CustomStatus", "2"}}});
    cluster.Step(4);
    // The group entry and the subscription are in place, but without a confirmed friendship the
    // change to "2" must not be reported.
    EXPECT_TRUE(events.empty());
    Fn(a, "SendFriendRequest", {{"FriendPlayFabId", ids[b]}, {"Name", "A"}, {"Language", "English"}});
    Fn(b, "AcceptFriendRequest", {{"FriendPlayFabId", ids[a]}});
    C(b).Send(chat::wire::OpSetMetadata{{{"CustomStatus", "6"}}});
    cluster.Step(4);
    // Exactly one event: the change to "6" arrives, and the earlier change to "2" is not delivered
    // late.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].User, ids[b]);

    // Moderation follows the backend's administrator flag.
    using A = chat::wire::OpModerate::Action;
    // b is no administrator yet, so this ban must have no effect and a stays connected.
    C(b).Send(chat::wire::OpModerate{A::Ban, "", ids[a]});
    cluster.Step(4);
    EXPECT_TRUE(C(a).IsConnected());
    backendService.Locked([&](backend::ServiceCore& core) { core.admin().SetAdministrator(ids[b]); });
    C(b).Send(chat::wire::OpModerate{A::Silence, "", ids[a]});
    cluster.Step(4);
    C(a).SendWhisper(ids[b], "still here");
    cluster.Step(4);
    EXPECT_EQ(heard[b].size(), 1u) << "silenced by an administrator";
    // The silence is lifted first, so that the next whisper can only be held back by the ban made
    // on the backend.
    C(b).Send(chat::wire::OpModerate{A::Unsilence, "", ids[a]});
    Fn(b, "BanRequest", {{"PlayerPlayFabId", ids[a]}});
    C(a).SendWhisper(ids[b], "why?");
    cluster.Step(4);
    EXPECT_EQ(heard[b].size(), 1u) << "banned on the backend";

    // Once the session has run out, a reconnection does not sign in again.
    backendService.AdvanceClock(25 * 3600);
    chatService.Drop(C(b));
    ASSERT_TRUE(cluster.RunUntil([&] { return C(b).State() == chat::ConnectionState::Disconnected; }, 60 * 10));
    EXPECT_EQ(C(b).LastCloseReason(), chat::CloseReason::AuthenticationFailed);
}

}  // namespace
