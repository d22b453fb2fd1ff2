/*
 * Test fixture that runs several apps against one service inside the test process. AddApp hooks
 * the log and request recorders first, MakeGateway then creates the gateway and hooks its events,
 * and SignedIn does both and waits for the login. Nothing moves on its own: requests are answered
 * while the cluster is stepped, so a test acts, calls Settle or RunUntil, and then reads what the
 * Player recorded. Code that touches an app's gateway or storage runs inside that app's Scope.
 */
#pragma once
// Apps with a real gateway each, on one in-process backend service (":memory:", a clock that
// stands still until moved), stepped together; a log probe per app and the callbacks recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backend/PlayFabGateway.h"
#include "core/presentation/Localization.h"
#include "platform/backend/Admin.h"
#include "platform/backend/Backend.h"
#include "platform/backend/ServiceCore.h"
#include "platform/engine/Engine.h"

namespace gatewaytest {

using Json = nlohmann::json;
using TimePoint = PlayFabGateway::TimePoint;
namespace Code = backend::ErrorCode;

// 2027-01-15T00:00:00Z
inline constexpr double kStart = 1799971200.0;
constexpr float kFrame = 1.0f / 60;

inline backend::ServiceOptions TestOptions() {
    backend::ServiceOptions o;
    o.path = ":memory:";
    o.manualClockStart = kStart;
    o.cheapPasswordHashing = true;
    o.defaultCountry = "IR";
    return o;
}

struct LogLine {
    std::string text;
    engine::LogType type;
};

// One app with its gateway and what the gateway told its screens.
struct Player {
    std::unique_ptr<engine::App> app;
    // Borrowed from the app's game object, and null until MakeGateway has run.
    PlayFabGateway* gateway = nullptr;
    std::vector<LogLine> logs;
    std::vector<std::pair<std::string, bool>> messages;
    std::vector<std::string> panels;
    std::vector<std::string> requests;  // operations sent, in order
    int loginSuccesses = 0;
    int deleteRequests = 0;
    std::vector<std::string> titleVersions;

    // Matches a part of the text but the exact log type.
    int Count(const std::string& part, engine::LogType type) const {
        int n = 0;
        for (const auto& l : logs)
            if (l.type == type && l.text.find(part) != std::string::npos) ++n;
        return n;
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : logs)
            if (l.text.find(part) != std::string::npos) return true;
        return false;
    }
    // Compares the whole operation name; each match adds 1.
    int Sent(const std::string& op) const {
        int n = 0;
        for (const auto& r : requests) n += r == op;
        return n;
    }
};

class GatewayRig : public ::testing::Test {
protected:
    std::unique_ptr<backend::Service> service = std::make_unique<backend::Service>(TestOptions());
    // Held by pointer so that a Player keeps its address when the vector grows: the handlers and
    // the references returned by AddApp rely on it. Declared after the service, so the apps are
    // destroyed first.
    std::vector<std::unique_ptr<Player>> players;
    engine::Cluster cluster;
    Localization words;
    // The devices' own clock: a day behind the service unless a test moves it.
    TimePoint deviceNow = PlayFabGateway::FromServiceTime(kStart - 86400);

    GatewayRig() {
        words.LoadFromFile(Localization::DefaultTablePath());
        words.CurrentLanguage = Language::English;
    }

    // A new app on the service; its gateway is made by MakeGateway (so a test can prepare the
    // app's storage first).
    Player& AddApp(const std::string& name, bool attach = true) {
        auto p = std::make_unique<Player>();
        p->app = std::make_unique<engine::App>(engine::AppOptions{.name = name, .echoLog = false});
        Player& pl = *p;
        pl.app->log().messageReceived.Add(
            [&pl](const std::string& m, const std::string&, engine::LogType t) { pl.logs.push_back({m, t}); });
        if (attach) service->Attach(*pl.app);
        {
            // The recorder is added before a gateway exists, so the requests of its sign-in are
            // counted too.
            engine::App::Scope s(*pl.app);
            backend::Client::For(*pl.app).OnRequest.Add(
                [&pl](const std::string& op, const Json&) { pl.requests.push_back(op); });
        }
        cluster.Add(*pl.app);
        players.push_back(std::move(p));
        return pl;
    }

    PlayFabGateway& MakeGateway(Player& p, const std::string& customId = {}) {
        engine::App::Scope s(*p.app);
        auto* go = engine::GameObject::Create("PlayFabOperation");
        auto* g = go->AddComponent<PlayFabGateway>();
        g->Translator = &words;
        g->CustomID = customId;
        // Reads the fixture's field at each call, so moving `deviceNow` also affects gateways that
        // were made earlier.
        g->DeviceClock = [this] { return deviceNow; };
        g->ShowMessage.Add([&p](const std::string& m, bool ok) { p.messages.emplace_back(m, ok); });
        g->ShowPanel.Add([&p](const std::string& m) { p.panels.push_back(m); });
        g->LoginSuccessCallBack.Add([&p] { ++p.loginSuccesses; });
        g->DeleteRequest.Add([&p] { ++p.deleteRequests; });
        g->TitleDataCallBack.Add([&p](const std::string& v) { p.titleVersions.push_back(v); });
        p.gateway = g;
        return *g;
    }

    Player& SignedIn(const std::string& name, const std::string& customId = {}) {
        Player& p = AddApp(name);
        MakeGateway(p, customId);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a Player.
        EXPECT_TRUE(RunUntil([&] { return p.gateway->Ready && p.loginSuccesses > 0; })) << name << " never signed in";
        // Lets the answers that follow the login arrive, so that they do not mix with the test's
        // own requests.
        Settle();
        return p;
    }

    void Step(int frames = 1) { cluster.Step(frames); }
    // Turns seconds into a frame limit. The quotient is truncated, and 1/60 as a float puts 5
    // seconds just below 300, so the added 1 gives 300 frames; it also grants one frame when 0
    // seconds are asked for.
    bool RunUntil(const std::function<bool()>& pred, double seconds = 5) {
        return cluster.RunUntil(pred, static_cast<int>(seconds / kFrame) + 1);
    }
    // Lets every answer in flight arrive.
    void Settle() { Step(10); }

    backend::Admin& Admin() {
        backend::Admin* a = nullptr;
        service->Locked([&](backend::ServiceCore& core) { a = &core.admin(); });
        return *a;
    }
    double ServiceNow() { return service->Now(); }

    static std::string Secure(Player& p, const char* key) {
        engine::App::Scope s(*p.app);
        return p.app->secure().Get(key).value_or("<none>");
    }
};

}  // namespace gatewaytest
