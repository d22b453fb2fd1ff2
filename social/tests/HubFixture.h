/*
 * Lets a test play several users against one chat service held in memory. AddPlayer gives a user
 * the same index in apps, gateways, hubs and ids, and the other helpers take that index. A test
 * acts for a user through Do, which makes that user's app current, and then moves all apps on
 * together with Step, Settle or RunUntil. Friendships and clans are written both to the service's
 * directory and to the fake gateways, because the two sides hold their own copies.
 */
#pragma once
// Several apps on one in-process chat service, each with a fake gateway and the chat hub on its
// own object, stepped together. One clock drives the service, the gateways and the apps.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/services/PlayFabOperation.h"
#include "platform/chat/Chat.h"
#include "platform/engine/Engine.h"
#include "social/CustomChatConnectionBehavior.h"
#include "social/RizaDuzi.h"

namespace hubtest {

// prefix + k; built in place (GCC's -O3 misreads "literal" + std::to_string(k) inside small loops).
inline std::string Numbered(const char* prefix, int k) {
    std::string s(prefix);
    s += std::to_string(k);
    return s;
}

// Answers from plain fields that a test sets directly. Most actions do nothing, and the reload
// requests only raise a counter: a test can see that a reload was asked for, but has to supply the
// new data itself.
struct FakeGateway : PlayFabOperation {
    bool vip = false;
    int level = 12;
    std::set<std::string> friends;
    std::string groupId;
    std::optional<std::map<std::string, std::string>> members;  // id -> role, once listed
    int memberReloads = 0, applicationReloads = 0, membershipReloads = 0, friendReloads = 0;

    bool VipStatus() const override { return vip; }
    int GetLevel() const override { return level; }
    void GetLeaderboardAroundMe() override {}
    void RefreshNextReset() override {}
    void AddNewTrophy(int, bool) override {}
    void AddNewXP(int, bool) override {}
    void ReleaseRewards() override {}
    void ResetTrophyAndXP() override {}
    void AddNewOpponent(const std::string&) override {}
    int GetTrophyFarm(const std::string&) const override { return 0; }
    void AddCoin(int) override {}
    bool BeefWithThisPlayerById(const std::string&) const override { return false; }
    void DownloadProfilePicture(const std::string&, ui::Image*) override {}

    // Membership is not a flag of its own; clearing groupId is what takes the player out of the
    // clan.
    bool HasJoinedClan() const override { return !groupId.empty(); }
    std::string GetMyGroupId() const override { return groupId; }
    // Three answers are kept apart: no value while the members were never listed, an empty string
    // for an id that is not in the list, and otherwise the role.
    std::optional<std::string> GetClanMemberRole(const std::string& id) const override {
        if (!members) return std::nullopt;
        auto it = members->find(id);
        return it == members->end() ? std::string() : it->second;
    }
    bool IsThisMyFriendById(const std::string& id) const override { return friends.count(id) > 0; }
    void ListMyGroupMembers() override { ++memberReloads; }
    void ListGroupApplications(bool) override { ++applicationReloads; }
    void RefreshMyMembership() override { ++membershipReloads; }
    void GetFriends() override { ++friendReloads; }
};

class HubFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t kEpochMs = 1'800'000'000'000;
    chat::MemoryDirectory directory;
    // Built from the directory, so it must stay declared after it. The apps come later still and
    // are therefore destroyed while the service exists.
    chat::Service service{directory, ServiceOptionsNow()};
    // The apps and gateways are held by pointer, so references to them stay valid while the
    // vectors grow. The entries in hubs are plain pointers to components that live in the apps.
    std::vector<std::unique_ptr<engine::App>> apps;
    std::vector<std::unique_ptr<FakeGateway>> gateways;
    std::vector<social::RizaDuzi*> hubs;
    std::vector<std::string> ids;
    engine::Cluster cluster;

    HubFixture() { cluster.fastForward = true; }
    ~HubFixture() override {
        // The gateways are declared after the apps and so are destroyed first. Clearing the
        // pointer in each app's scope keeps an app that is shutting down from reaching a gateway
        // that is gone. The loop tests i before lowering it, so the unsigned index ends at 0
        // without wrapping.
        for (std::size_t i = apps.size(); i-- > 0;) {
            engine::App::Scope s(*apps[i]);
            PlayFabOperation::instance() = nullptr;
        }
    }

    chat::ServiceOptions ServiceOptionsNow() {
        chat::ServiceOptions o;
        // The clock reads the time anew at each call, so the service sees it move as the apps are
        // stepped.
        o.clock = [this] { return NowMs(); };
        // A fixed seed keeps the service's random choices the same from run to run.
        o.seed = 11;
        return o;
    }
    // The first app's time, as of its last frame (the apps may already be gone when the service
    // stamps their leaving).
    double appSeconds = 0;
    // Starts at kEpochMs and adds the app's seconds as milliseconds: after 2.5 s it is
    // 1'800'000'002'500.
    std::int64_t NowMs() const { return kEpochMs + static_cast<std::int64_t>((appSeconds) * 1000); }

    // A player with its app, gateway and hub; signed in to the chat when asked.
    std::size_t AddPlayer(const std::string& id, bool login = true) {
        apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = id, .echoLog = false}));
        engine::App& a = *apps.back();
        cluster.Add(a);
        service.Attach(a);
        gateways.push_back(std::make_unique<FakeGateway>());
        FakeGateway* gw = gateways.back().get();
        ids.push_back(id);
        std::size_t i = apps.size() - 1;
        {
            engine::App::Scope s(a);
            // The gateway, the id and the ticket are in place before the hub is created, so its
            // start-up code can already use them.
            PlayFabOperation::instance() = gw;
            PlayFabOperation::ID() = id;
            gw->SessionTicket = directory.AddPlayer(id);
            gw->EntityId = "E-" + id;
            // first is worked out once, when the system is added, so only the first player's app
            // moves the shared clock. Each app then sets its own gateway's time from that clock
            // before its update.
            a.AddSystem(engine::App::Phase::BeforeUpdate, [this, gw, &a, first = apps.size() == 1] {
                if (first) appSeconds = a.time().unscaledTime;
                gw->Now = std::chrono::system_clock::time_point(std::chrono::milliseconds(NowMs()));
            });
            auto* go = engine::GameObject::Create("ChatHub");
            go->AddComponent<social::CustomChatConnectionBehavior>();
            hubs.push_back(go->AddComponent<social::RizaDuzi>());
        }
        if (login) Login(i);
        return i;
    }
    void Login(std::size_t i) {
        Do(i, [&] { Hub(i).Login(); });
        // A failed assertion leaves only this function: AddPlayer still returns the index and the
        // test runs on, already marked as failed.
        ASSERT_TRUE(RunUntil([&] { return Client(i).IsConnected(); }));
        Settle();
    }
    social::RizaDuzi& Hub(std::size_t i) { return *hubs.at(i); }
    FakeGateway& Gw(std::size_t i) { return *gateways.at(i); }
    chat::Client& Client(std::size_t i) { return chat::Client::For(*apps.at(i)); }
    engine::App& App(std::size_t i) { return *apps.at(i); }
    // The app is current only while fn runs; whatever is started in it is carried on by later
    // steps.
    void Do(std::size_t i, const std::function<void()>& fn) {
        engine::App::Scope s(App(i));
        fn();
    }
    void Step(int frames = 1) { cluster.Step(frames); }
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 600) { return cluster.RunUntil(pred, maxFrames); }
    void Settle() { Step(6); }

    // Friendship goes both ways, so each gateway gets the other's id, next to the entry in the
    // directory.
    void MakeFriends(std::size_t a, std::size_t b) {
        directory.SetFriends(ids[a], ids[b]);
        Gw(a).friends.insert(ids[b]);
        Gw(b).friends.insert(ids[a]);
    }
    // Everyone named is in the clan with the role given, and every member's list knows it.
    void MakeClan(const std::string& group, const std::vector<std::pair<std::size_t, std::string>>& roles) {
        // The list is completed in the first loop and handed out in the second. With one loop the
        // first of three members would hold a list with only themselves in it.
        std::map<std::string, std::string> list;
        for (const auto& [i, role] : roles) {
            directory.SetGroupRole(group, ids[i], role);
            list[ids[i]] = role;
        }
        for (const auto& [i, role] : roles) {
            Gw(i).groupId = group;
            Gw(i).members = list;
        }
    }
};

}  // namespace hubtest
