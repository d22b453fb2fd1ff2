/*
 * Gives a test signed-in players to act through and to read results from. AddPlayer prepares an
 * account through the backend's admin object, attaches a new app to the shared services, builds
 * its hub, gateway and panels, and steps the cluster until the sign-in has finished. On enters a
 * player's app, runs an action there and steps the apps so that the answers arrive. RunUntil
 * covers waits of unknown length. Callbacks fill the lists in Player, which tests compare together
 * with the state of the panels.
 */
#pragma once
// Apps each with a real gateway, chat hub and the social panels, on one in-process backend, chat
// and networking service, stepped together on one clock; what each player was told is recorded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/PlayFabGateway.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/backend/Admin.h"
#include "platform/backend/Backend.h"
#include "platform/backend/ServiceCore.h"
#include "platform/chat/BackendDirectory.h"
#include "platform/chat/Chat.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/ui/UI.h"
#include "social/CustomChatConnectionBehavior.h"
#include "social/RizaDuzi.h"
#include "social/panels/FriendPanelOperations.h"
#include "social/panels/SocialScene.h"

namespace panelstest {

using Json = nlohmann::json;

// The manual clock starts at a fixed moment, so dates stored by a test compare the same way on
// every run.
inline backend::ServiceOptions BackendOptions() {
    backend::ServiceOptions o;
    o.path = ":memory:";
    o.manualClockStart = 1799971200.0;  // 2027-01-15
    o.cheapPasswordHashing = true;
    o.defaultCountry = "IR";
    return o;
}

// Handed out by reference and captured by reference in callbacks, so it has to stay at one
// address. The gateway and hub pointers belong to objects inside app and are valid only as long as
// it lives; app is declared first and is therefore destroyed after panels.
struct Player {
    std::unique_ptr<engine::App> app;
    std::string id;
    PlayFabGateway* gateway = nullptr;
    social::RizaDuzi* hub = nullptr;
    SocialPanels panels;
    std::vector<std::pair<std::string, bool>> messages;  // the gateway's ShowMessage
    std::vector<FriendPanelOperations::Invitation> invitations;
    std::vector<std::string> watched;
};

class PanelsRig : public ::testing::Test {
protected:
    // Declaration order matters from here to chatService: the directory is built from the backend,
    // and ChatOptions reads the directory's clock while chatService is being initialised.
    backend::Service backendService{BackendOptions()};
    chat::BackendDirectory chatDirectory{backendService.directory()};
    chat::Service chatService{chatDirectory, ChatOptions()};
    net::Service netService;
    std::vector<std::unique_ptr<Player>> players;
    engine::Cluster cluster;
    std::shared_ptr<Localization> words = std::make_shared<Localization>();

    PanelsRig() {
        words->LoadFromFile(Localization::DefaultTablePath());
        words->CurrentLanguage = Language::English;
    }
    ~PanelsRig() override {
        for (auto& p : players) {
            engine::App::Scope s(*p->app);
            // The reset runs inside the app's own scope, before the app and its gateway are
            // destroyed.
            PlayFabOperation::instance() = nullptr;
        }
        // Members are destroyed in reverse order, which would take the cluster down before the
        // apps. Clearing here ends the apps while the cluster and the services still exist.
        players.clear();
    }

    chat::ServiceOptions ChatOptions() {
        chat::ServiceOptions o;
        o.clock = chatDirectory.Clock();
        return o;
    }
    backend::Admin& Admin() {
        backend::Admin* a = nullptr;
        backendService.Locked([&](backend::ServiceCore& core) { a = &core.admin(); });
        return *a;
    }

    struct PlayerOptions {
        // Stored for both games, Shelem and Hokm, with an XP of 0 in each.
        int level = 20;
        bool vip = false;
        int coins = 0;
        Language language = Language::English;
    };

    // A signed-in player with a lobby holding the social panels.
    Player& AddPlayer(const std::string& customId, const std::string& name, const PlayerOptions& o) {
        // The account and its data are written before the app exists. The same customId becomes
        // the device's identifier below, which links the two.
        const std::string id = Admin().CreateAccount({.customId = customId, .displayName = name});
        Admin().SetUserData(id, "Shelem_Level", std::to_string(o.level), true);
        Admin().SetUserData(id, "Hokm_Level", std::to_string(o.level), true);
        Admin().SetUserData(id, "Shelem_XP", "0", true);
        Admin().SetUserData(id, "Hokm_XP", "0", true);
        if (o.vip) {
            // Lies after the backend's starting date in 2027, so the membership is still running
            // during a test.
            Admin().SetUserData(id, "VipExpiry", "2030-01-01T00:00:00Z", true);
            Admin().SetUserData(id, "VipIndex", "1", true);
        }
        if (o.coins) Admin().AddCoins(id, o.coins);
        auto p = std::make_unique<Player>();
        p->id = id;
        p->app = std::make_unique<engine::App>(engine::AppOptions{.name = customId, .echoLog = false});
        engine::App& a = *p->app;
        a.device().uniqueIdentifier = customId;
        backendService.Attach(a);
        chatService.Attach(a);
        netService.Attach(a);
        cluster.Add(a);
        // Taken before the move: the vector takes over the pointer, while the Player itself stays
        // in place even when the vector grows.
        Player& pl = *p;
        players.push_back(std::move(p));
        {
            engine::App::Scope s(a);
            Localization::SetDefault(words);
            Utils::AppVersion() = "Shelem-1";
            auto* hubObject = engine::GameObject::Create("ChatHub");
            hubObject->AddComponent<social::CustomChatConnectionBehavior>();
            pl.hub = hubObject->AddComponent<social::RizaDuzi>();
            auto* go = engine::GameObject::Create("PlayFabOperation");
            pl.gateway = go->AddComponent<PlayFabGateway>();
            pl.gateway->Translator = words.get();
            pl.gateway->ShowMessage.Add([&pl](const std::string& m, bool ok) { pl.messages.emplace_back(m, ok); });
            auto* lobby = engine::GameObject::Create("Lobby");
            pl.panels = SocialScene::Build(lobby, {.translator = words.get()});
            // Replaces the creation of a row by a record, so an invitation shows up in the list
            // and not as an object under the parent.
            pl.panels.friends->InvitationPrefab = [&pl](engine::GameObject*, const FriendPanelOperations::Invitation& i) {
                pl.invitations.push_back(i);
            };
            pl.panels.friends->SpectateRoom = [&pl](const std::string& room) { pl.watched.push_back(room); };
        }
        // Three independent arrivals are awaited: the gateway, the friend list and the chat
        // connection. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value, so after a timeout the test goes on.
        EXPECT_TRUE(RunUntil([&] {
            return pl.gateway->Ready && pl.gateway->Friends.has_value() && chat::Client::For(a).IsConnected();
        })) << name << " never signed in";
        Settle();
        return pl;
    }

    void Step(int frames = 1) { cluster.Step(frames); }
    bool RunUntil(const std::function<bool()>& pred, double seconds = 10) {
        // Seconds become frames at 60 per second, plus one: 10 seconds allow 601 frames.
        return cluster.RunUntil(pred, static_cast<int>(seconds * 60) + 1);
    }
    void Settle() { Step(20); }
    // Runs the step inside the player's app, then lets the answers arrive.
    void On(Player& p, const std::function<void()>& fn) {
        {
            // The scope ends before Settle, because stepping runs the other players' apps too.
            engine::App::Scope s(*p.app);
            fn();
        }
        Settle();
    }
    // Lets the row fills finish (one row per 0.1 s).
    void Fill() { Step(120); }
};

// Rows of a list that are shown (skipping separators and rows on their way out).
template <class T>
std::vector<T*> Rows(engine::GameObject* list) {
    std::vector<T*> out;
    // A null list counts as empty, so a wait can poll it without a check of its own.
    if (!list) return out;
    for (const auto& c : list->children())
        if (!c->IsDestroying() && c->activeSelf())
            if (auto* t = c->GetComponent<T>()) out.push_back(t);
    return out;
}

inline bool Shown(const engine::GameObject* go) { return go && go->activeSelf(); }
template <class W>
bool Shown(const engine::Ref<W>& w) {
    return w && w->gameObject()->activeSelf();
}
// Chosen over the template for a reference to a game object, which is asked directly and not
// through gameObject().
inline bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

}  // namespace panelstest
