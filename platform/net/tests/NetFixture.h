#pragma once
// Several apps in one process, each with its networking client attached to one in-process
// service, stepped together frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/net/Net.h"

namespace nettest {

inline constexpr const char* kVersion = "Shelem1.0";
inline constexpr const char* kRegion = "eu";

class NetFixture : public ::testing::Test {
protected:
    net::Service service;
    std::vector<std::unique_ptr<engine::App>> apps;
    engine::Cluster cluster;

    engine::App& AddApp(const std::string& name) {
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = name, .echoLog = false}));
        engine::App& a = *apps.back();
        cluster.Add(a);
        service.Attach(a);
        net::Client::For(a).SetNickName(name);
        return a;
    }
    net::Client& C(std::size_t i) { return net::Client::For(*apps.at(i)); }
    engine::App& A(std::size_t i) { return *apps.at(i); }
    // Runs fn with app i current, as its own code would run.
    void Do(std::size_t i, const std::function<void(net::Client&)>& fn) {
        engine::App::Scope s(A(i));
        fn(C(i));
    }
    void Step(int frames = 1) { cluster.Step(frames); }
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 600) { return cluster.RunUntil(pred, maxFrames); }

    // n apps named p0, p1..., connected; in the lobby when asked.
    void MakePeers(int n, bool joinLobby = true, const std::string& version = kVersion) {
        std::size_t first = apps.size();
        for (int i = 0; i < n; ++i) AddApp("p" + std::to_string(first + i));
        for (std::size_t i = first; i < apps.size(); ++i) ASSERT_TRUE(C(i).ConnectUsingSettings({version, kRegion}));
        ASSERT_TRUE(RunUntil([&] {
            for (std::size_t i = first; i < apps.size(); ++i)
                if (C(i).State() != net::ClientState::ConnectedToMasterServer) return false;
            return true;
        }));
        if (!joinLobby) return;
        for (std::size_t i = first; i < apps.size(); ++i) ASSERT_TRUE(C(i).JoinLobby());
        ASSERT_TRUE(RunUntil([&] {
            for (std::size_t i = first; i < apps.size(); ++i)
                if (!C(i).InLobby()) return false;
            return true;
        }));
    }

    // The first of `who` creates the room, the others join one after another.
    void EnterRoom(const std::string& room, std::vector<std::size_t> who, const net::RoomOptions& options = {}) {
        ASSERT_FALSE(who.empty());
        ASSERT_TRUE(C(who[0]).CreateRoom(room, options));
        ASSERT_TRUE(RunUntil([&] { return C(who[0]).InRoom(); }));
        for (std::size_t k = 1; k < who.size(); ++k) {
            ASSERT_TRUE(C(who[k]).JoinRoom(room));
            ASSERT_TRUE(RunUntil([&] { return C(who[k]).InRoom(); }));
        }
        // Everyone has heard of everyone.
        ASSERT_TRUE(RunUntil([&] {
            for (auto i : who)
                if (C(i).PlayerList().size() != who.size()) return false;
            return true;
        }));
    }
};

}  // namespace nettest
