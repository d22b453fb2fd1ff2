#pragma once
// Several apps in one process, each with its chat client attached to one in-process service over
// an in-memory directory, stepped together frame by frame. Everything each client hears is kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/chat/Chat.h"
#include "platform/engine/Engine.h"

namespace chattest {

struct Heard {
    std::vector<chat::ChatMessage> lines;
    std::vector<chat::Whisper> whispers;
    std::vector<chat::UserEvent> events;
    std::vector<chat::wire::EvUserInfos> infos;
    std::vector<std::string> refused;  // request kind: reason
    std::vector<std::string> left;
};

class ChatFixture : public ::testing::Test {
protected:
    std::int64_t clockMs = 1'800'000'000'000;
    chat::MemoryDirectory directory;
    chat::Service service{directory, Options()};
    std::vector<std::unique_ptr<engine::App>> apps;
    std::vector<std::string> ids, tokens;
    std::vector<std::unique_ptr<Heard>> heard;
    engine::Cluster cluster;

    chat::ServiceOptions Options() {
        chat::ServiceOptions o;
        o.clock = [this] { return clockMs; };
        o.seed = 7;
        return o;
    }

    // A player with its own app, attached and with credentials; connected when asked.
    std::size_t AddPlayer(const std::string& id, bool connect = true) {
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = id, .echoLog = false}));
        engine::App& a = *apps.back();
        cluster.Add(a);
        service.Attach(a);
        ids.push_back(id);
        tokens.push_back(directory.AddPlayer(id));
        heard.push_back(std::make_unique<Heard>());
        Heard* h = heard.back().get();
        chat::Client& c = chat::Client::For(a);
        c.Subscribe<chat::wire::EvLine>([h](const chat::wire::EvLine& e) { h->lines.push_back(e.message); });
        c.Subscribe<chat::wire::EvWhisper>([h](const chat::wire::EvWhisper& e) { h->whispers.push_back(e.whisper); });
        c.Subscribe<chat::wire::EvUserEvent>([h](const chat::wire::EvUserEvent& e) { h->events.push_back(e.event); });
        c.Subscribe<chat::wire::EvUserInfos>([h](const chat::wire::EvUserInfos& e) { h->infos.push_back(e); });
        c.OnRequestRefused.Add([h](std::uint32_t, const std::string& op, const std::string& why) {
            h->refused.push_back(op + ": " + why);
        });
        c.OnChannelLeft.Add([h](const std::string& ch) { h->left.push_back(ch); });
        c.SetCredentials("cardtable", tokens.back(), id);
        std::size_t i = apps.size() - 1;
        if (connect) Connect(i);
        return i;
    }
    void Connect(std::size_t i) {
        ASSERT_TRUE(C(i).Connect());
        ASSERT_TRUE(RunUntil([&] { return C(i).IsConnected(); }));
    }
    chat::Client& C(std::size_t i) { return chat::Client::For(*apps.at(i)); }
    Heard& H(std::size_t i) { return *heard.at(i); }
    void Step(int frames = 1) { cluster.Step(frames); }
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 600) { return cluster.RunUntil(pred, maxFrames); }
    // A few frames: long enough for any answer on an undelayed link.
    void Settle() { Step(4); }
};

}  // namespace chattest
