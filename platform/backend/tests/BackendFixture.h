/*
 * Drives real client apps against a service inside the test process. A test adds apps, which join
 * the cluster and attach to the service, then sends requests through Run or its wrappers Ok and
 * Fail, which step the cluster until the answer arrives. Time follows a manual clock starting at
 * kStart, so expiry times can be checked exactly. Signing in leaves the session in the app's
 * client, so later requests from the same index act as that player.
 */
#pragma once
// Apps with their backend clients attached to one in-process service on ":memory:", stepped
// together; helpers that make one request and step until its answer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Admin.h"
#include "platform/backend/Backend.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/tests/TestDatabase.h"
#include "platform/engine/Engine.h"

namespace backendtest {

using backend::Error;
using backend::Json;
namespace Code = backend::ErrorCode;

// 2027-01-15T00:00:00Z
inline constexpr double kStart = 1799971200.0;

// The default argument is evaluated on each call, so each service built from plain TestOptions()
// asks for a database of its own.
inline backend::ServiceOptions TestOptions(std::string path = TestDatabase()) {
    backend::ServiceOptions o;
    o.path = std::move(path);
    o.manualClockStart = kStart;
    o.cheapPasswordHashing = true;
    o.defaultCountry = "IR";
    return o;
}

// A handler fills one of the two; both stay empty when no answer came.
struct Answer {
    std::optional<Json> result;
    std::optional<Error> error;
};

class BackendFixture : public ::testing::Test {
protected:
    // Declared before the apps and the cluster so that it is destroyed after them. A test needing
    // other options must replace it before AddApp, which attaches the app to the service held at
    // that moment.
    std::unique_ptr<backend::Service> service = std::make_unique<backend::Service>(TestOptions());
    std::vector<std::unique_ptr<engine::App>> apps;
    engine::Cluster cluster;

    engine::App& AddApp(const std::string& name, backend::Peer peer = {}) {
        // Apps are held by pointer because the cluster and the service receive references to them,
        // and a growing vector would move the objects themselves.
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = name, .echoLog = false}));
        engine::App& a = *apps.back();
        cluster.Add(a);
        service->Attach(a, std::move(peer));
        return a;
    }
    backend::Client& C(std::size_t i) { return backend::Client::For(*apps.at(i)); }
    void Step(int frames = 1) { cluster.Step(frames); }

    // One request from app i, stepped until its handler ran.
    Answer Run(std::size_t i, const std::string& op, Json body = Json::object()) {
        Answer a;
        bool done = false;
        {
            // The app's scope covers only the making of the call and closes before the cluster
            // steps.
            engine::App::Scope s(*apps.at(i));
            C(i).Call(
                op, std::move(body),
                [&](const Json& r) {
                    a.result = r;
                    done = true;
                },
                [&](const Error& e) {
                    a.error = e;
                    done = true;
                });
        }
        // The handlers write to the locals above while the cluster runs. A request without an
        // answer is recorded as a failure, and the test goes on with an empty Answer.
        EXPECT_TRUE(cluster.RunUntil([&] { return done; }, 600)) << op << " never answered";
        return a;
    }
    // A refusal is recorded but does not stop the test: the caller gets an empty object, so later
    // checks on its fields may fail as well.
    Json Ok(std::size_t i, const std::string& op, Json body = Json::object()) {
        Answer a = Run(i, op, std::move(body));
        EXPECT_TRUE(a.result.has_value()) << op << " failed: " << (a.error ? a.error->ErrorReport() : "");
        return a.result.value_or(Json::object());
    }
    // Checks the code and returns the error, so that a test can go on to look at its details.
    Error Fail(std::size_t i, const std::string& op, Json body, int expectedCode) {
        Answer a = Run(i, op, std::move(body));
        EXPECT_TRUE(a.error.has_value()) << op << " succeeded: " << (a.result ? a.result->dump() : "");
        Error e = a.error.value_or(Error{});
        EXPECT_EQ(e.code, expectedCode) << op << ": " << e.ErrorReport();
        return e;
    }

    // A guest on app i (made when missing); returns its player id.
    std::string Guest(std::size_t i, const std::string& customId) {
        // Because accounts are looked up by custom id, calling this again with the same id signs
        // in to the same account with a new session.
        Json r = Ok(i, "LoginWithCustomId", {{"CustomId", customId}, {"CreateAccount", true}});
        return r.value("PlayFabId", std::string());
    }
    // Apps 0..n-1, each signed in as guest "g<i>" with display name "Player<i>".
    std::vector<std::string> Players(int n) {
        std::vector<std::string> ids;
        for (int i = 0; i < n; ++i) {
            // Apps added earlier are reused, so a test can set up some with its own peer data
            // before calling this.
            if (apps.size() <= static_cast<std::size_t>(i)) AddApp("p" + std::to_string(i));
            ids.push_back(Guest(static_cast<std::size_t>(i), "g" + std::to_string(i)));
            Ok(static_cast<std::size_t>(i), "UpdateDisplayName", {{"DisplayName", "Player" + std::to_string(i)}});
        }
        return ids;
    }
    // Signs apps 0..n-1 in again as the guests of Players (after the clock moved past the sessions).
    void SignInAgain(int n) {
        for (int i = 0; i < n; ++i) Guest(static_cast<std::size_t>(i), "g" + std::to_string(i));
    }
    backend::Admin& Admin() {
        backend::Admin* a = nullptr;
        service->Locked([&](backend::ServiceCore& core) { a = &core.admin(); });
        return *a;
    }
    Json UserData(std::size_t i, const std::string& of = {}) {
        Json body = Json::object();
        // Without an id the request asks for the caller's own data.
        if (!of.empty()) body["PlayFabId"] = of;
        return Ok(i, "GetUserData", body)["Data"];
    }
    long long Coins(std::size_t i) {
        // -1 stands for a missing balance, so it cannot be mistaken for an account with no coins.
        return Ok(i, "GetPlayerInfo", {{"InfoRequest", {{"Currency", true}}}})["InfoResultPayload"]["UserVirtualCurrency"]
            .value("CN", -1LL);
    }
};

}  // namespace backendtest
