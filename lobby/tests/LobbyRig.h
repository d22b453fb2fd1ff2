#pragma once
// Several apps side by side on one set of local services (a backend in memory on a clock that
// stands still until moved, the chat service, the networking service that takes each player
// from the backend session), each running the real start scene and lobby, stepped together.
// Tests drive the scenes through their widgets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/PlayFabGateway.h"
#include "core/constants/Keys.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/LocalServices.h"
#include "lobby/SelectGame.h"
#include "lobby/StartScene.h"
#include "modes/hokm/scenes/MultiPlayerHokmScene.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "modes/shelem/scenes/MultiPlayerShelemScene.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/backend/Admin.h"
#include "platform/backend/Backend.h"
#include "platform/backend/ServiceCore.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/ui/UI.h"
#include "testing/LogProbe.h"

namespace lobbytest {

// 2027-01-15T00:00:00Z
inline constexpr double kStart = 1799971200.0;

inline backend::ServiceOptions TestBackend() {
    backend::ServiceOptions o;
    o.path = ":memory:";
    o.manualClockStart = kStart;
    o.cheapPasswordHashing = true;
    o.defaultCountry = "IR";
    return o;
}

struct Player {
    std::unique_ptr<engine::App> app;
    std::unique_ptr<LogProbe> log;
    net::Client& client() const { return net::Client::For(*app); }
};

class LobbyRig : public ::testing::Test {
protected:
    LocalServices services{TestBackend()};
    std::vector<std::unique_ptr<Player>> players;
    engine::Cluster cluster;

    LobbyRig() { cluster.fastForward = true; }
    ~LobbyRig() override {
        for (auto& p : players) {
            p->log.reset();
            p->app.reset();
        }
    }

    static void RegisterScenes(engine::App& a) {
        StartScene::Register(a);
        LobbyScene::Register(a);
        Shelem::RegisterSinglePlayerScene(a);
        Hokm::RegisterSinglePlayerScene(a);
        Shelem::RegisterMultiPlayerScene(a);
        Hokm::RegisterMultiPlayerScene(a);
    }

    // A new app on the services at its start scene, the language stored (English).
    Player& AddApp(const std::string& name, const std::function<void(engine::App&)>& prepare = {}) {
        auto p = std::make_unique<Player>();
        p->app = std::make_unique<engine::App>(engine::AppOptions{.name = name, .echoLog = false});
        engine::App& a = *p->app;
        p->log = std::make_unique<LogProbe>(a);
        services.Attach(a);
        {
            engine::App::Scope s(a);
            a.prefs().SetInt(Keys::Language, 1);
            if (prepare) prepare(a);
            RegisterScenes(a);
            a.LoadScene(SelectGame::SceneName);
        }
        cluster.Add(a);
        players.push_back(std::move(p));
        return *players.back();
    }

    Player& P(std::size_t i) { return *players.at(i); }
    void Step(int frames = 1) { cluster.Step(frames); }
    // Frames of 1/60 s each, however idle the apps are.
    void Frames(int frames) {
        cluster.fastForward = false;
        cluster.Step(frames);
        cluster.fastForward = true;
    }
    bool RunUntil(const std::function<bool()>& pred, double seconds = 30) {
        return cluster.RunUntil(pred, static_cast<int>(seconds * 60) + 1);
    }
    void RunFor(double seconds) { cluster.RunFor(seconds); }
    template <class Fn>
    auto In(std::size_t i, Fn fn) {
        engine::App::Scope s(*P(i).app);
        return fn();
    }

    // The object of that name, when it is shown.
    engine::GameObject* Shown(std::size_t i, const std::string& name) {
        std::function<engine::GameObject*(engine::GameObject*)> walk = [&](engine::GameObject* go) -> engine::GameObject* {
            if (!go->activeSelf()) return nullptr;
            if (go->name == name) return go;
            for (auto& c : go->children())
                if (auto* found = walk(c.get())) return found;
            return nullptr;
        };
        for (auto& root : P(i).app->roots())
            if (auto* found = walk(root.get())) return found;
        return nullptr;
    }
    // Presses the shown button of that name; false when there is none to press.
    bool Press(std::size_t i, const std::string& name) {
        engine::GameObject* go = Shown(i, name);
        if (!go) return false;
        return In(i, [&] {
            auto* b = go->GetComponent<ui::Button>();
            return b && b->Click();
        });
    }
    LobbyMainPanel* Lobby(std::size_t i) {
        return In(i, [] { return LobbyMainPanel::Instance(); });
    }
    PlayFabGateway* Gateway(std::size_t i) {
        return In(i, [] { return PlayFabGateway::Get(); });
    }
    bool InLobby(std::size_t i) {
        return P(i).app->activeScene() == LobbyScene::SceneName && P(i).client().InLobby() && Shown(i, "RoomListPanel");
    }

    // From the start screen to the lobby of a game: the game button once the choice shows. The
    // player then holds `coins` on the service (tables take their fee), shown by the wallet.
    void ToLobby(std::size_t i, const std::string& game = "Shelem", std::int64_t coins = 1000) {
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "GameChoice") != nullptr; })) << "no game choice";
        ASSERT_TRUE(Press(i, game + "Button"));
        ASSERT_TRUE(RunUntil([&] { return InLobby(i); })) << "not in the lobby";
        if (coins > 0) Fund(i, coins);
    }
    void Fund(std::size_t i, std::int64_t coins) {
        const std::string id = Gateway(i)->PlayFabID;
        Admin().AddCoins(id, coins - Admin().Balance(id));
        In(i, [&] { Gateway(i)->GetPlayerInfo(id); });
        RunUntil([&] { return Gateway(i)->Data.Coin == coins; }, 5);
    }

    // What the player's account holds, set on the signed-in gateway.
    void SetLevel(std::size_t i, int level) {
        In(i, [&] {
            Gateway(i)->Data.ShelemLevel = level;
            Gateway(i)->Data.HokmLevel = level;
        });
    }
    void SetVip(std::size_t i, bool vip) {
        In(i, [&] {
            PlayFabGateway* gw = Gateway(i);
            if (vip) gw->VipExpiry = gw->Now + std::chrono::hours(24);
            else gw->VipExpiry.reset();
        });
    }
    // The text the lobby's error dialog shows, "" when it is closed.
    std::string ErrorShown(std::size_t i) {
        LobbyMainPanel* l = Lobby(i);
        if (!l || !l->ErrorDialog || !l->ErrorDialog->isOn()) return {};
        return l->ErrorDialog->descriptionText;
    }
    // Every player to the lobby of one game.
    void AllToLobby(std::size_t n, const std::string& game = "Shelem") {
        for (std::size_t i = 0; i < n; ++i) AddApp("player" + std::to_string(i));
        for (std::size_t i = 0; i < n; ++i) ToLobby(i, game);
    }
    // A pro search from the lobby's buttons.
    bool ProSearch(std::size_t i) { return Press(i, "ProTableButton") && Press(i, "CreateButton"); }

    backend::Admin& Admin() {
        backend::Admin* a = nullptr;
        services.backend().Locked([&](backend::ServiceCore& core) { a = &core.admin(); });
        return *a;
    }
};

}  // namespace lobbytest
