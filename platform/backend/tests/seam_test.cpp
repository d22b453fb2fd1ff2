// The client over a transport of its own, as a socket would carry the frames: answers that
// arrive late and out of order still run in request order, and the service reads only frames.
#include "platform/backend/ServiceCore.h"
#include "platform/backend/SqliteStore.h"
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

// Holds every answer back one poll and hands them over newest first.
class ShufflingTransport final : public backend::Transport {
public:
    explicit ShufflingTransport(backend::ServiceCore& core) : core_(core) {}
    bool Send(std::string frame) override {
        waiting_.push_back(core_.Receive(frame));
        return true;
    }
    std::vector<std::string> Poll() override {
        std::vector<std::string> out(ready_.rbegin(), ready_.rend());
        ready_ = std::move(waiting_);
        waiting_.clear();
        return out;
    }

private:
    backend::ServiceCore& core_;
    std::vector<std::string> waiting_, ready_;
};

TEST(SeamTest, AnswersOutOfOrderStillRunInRequestOrder) {
    backend::SqliteStore store(":memory:");
    backend::ServiceCore core(store, TestOptions());
    engine::App app(engine::AppOptions{.name = "seam", .echoLog = false});
    auto& client = backend::Client::For(app);
    client.SetTransport(std::make_unique<ShufflingTransport>(core));
    std::vector<std::string> order;
    {
        engine::App::Scope s(app);
        client.Call("LoginWithCustomId", {{"CustomId", "dev"}, {"CreateAccount", true}}, [&](const Json&) { order.push_back("login"); });
        client.Call("UpdateDisplayName", {{"DisplayName", "Seam"}}, [&](const Json&) { order.push_back("name"); },
                    [&](const Error& e) { order.push_back("name failed " + std::to_string(e.code)); });
        client.Call("GetTime", Json::object(), [&](const Json&) { order.push_back("time"); });
    }
    for (int i = 0; i < 5; ++i) app.tick(1.0f / 60);
    // The second request went before the session came back: refused, in its turn.
    EXPECT_EQ(order, (std::vector<std::string>{"login", "name failed 1074", "time"}));
    {
        engine::App::Scope s(app);
        client.Call("UpdateDisplayName", {{"DisplayName", "Seam"}}, [&](const Json&) { order.push_back("name"); });
    }
    for (int i = 0; i < 5; ++i) app.tick(1.0f / 60);
    EXPECT_EQ(order.back(), "name");
    EXPECT_EQ(client.PendingRequests(), 0u);
}

TEST(SeamTest, MalformedAndForgedFramesAreRefused) {
    backend::SqliteStore store(":memory:");
    backend::ServiceCore core(store, TestOptions());
    auto code = [&](const std::string& frame) {
        Json reply = Json::parse(core.Receive(frame));
        return reply.contains("Error") ? reply["Error"].value("Code", -1) : 0;
    };
    EXPECT_EQ(code("not json"), Code::InvalidParams);
    EXPECT_EQ(code(R"([1,2])"), Code::InvalidParams);
    EXPECT_EQ(code(R"({"Id":1})"), Code::InvalidParams);
    EXPECT_EQ(code(R"({"Id":1,"Op":"GetUserData","Token":"0000"})"), Code::NotSignedIn);
    EXPECT_EQ(code(R"({"Id":1,"Op":"LoginWithCustomId","Body":{"CustomId":5}})"), Code::InvalidParams);
    EXPECT_EQ(code(R"({"Id":1,"Op":"GetTime","Body":"x"})"), 0);
    EXPECT_EQ(code(R"({"Id":1,"Op":"LoginWithCustomId","Body":"x"})"), Code::InvalidParams);
}

}  // namespace
}  // namespace backendtest
