#pragma once
// Apps with a real gateway on the local backend service (the gateway tests' rig), with the
// player's level, coins and running game set on the service, buttons pressed by their path, and
// screens drawn off screen into a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "backend/tests/GatewayRig.h"
#include "core/util/Utils.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/ui/UI.h"

namespace economytest {

using gatewaytest::Player;

class EconomyRig : public gatewaytest::GatewayRig {
protected:
    // Signed in to the running game `game` ("Shelem" or "Hokm") with its level and a balance.
    Player& Shopper(const std::string& name, const std::string& game, int level, std::int64_t coins, int otherLevel = 0) {
        Player& p = AddApp(name);
        {
            engine::App::Scope s(*p.app);
            Utils::AppVersion() = game + "1.0";
        }
        MakeGateway(p, name + "-id");
        EXPECT_TRUE(RunUntil([&] { return p.gateway->Ready && p.loginSuccesses > 0; })) << name << " never signed in";
        Settle();
        const std::string id = p.gateway->PlayFabID;
        const std::string other = game == "Shelem" ? "Hokm" : "Shelem";
        Admin().SetUserData(id, game + "_Level", std::to_string(level), true);
        Admin().SetUserData(id, other + "_Level", std::to_string(otherLevel), true);
        Admin().SetUserData(id, game + "_XP", "0", true);
        Admin().SetUserData(id, other + "_XP", "0", true);
        Admin().AddCoins(id, coins - Admin().Balance(id));
        Reload(p);
        return p;
    }
    void Reload(Player& p) {
        engine::App::Scope s(*p.app);
        p.gateway->GetPlayerInfo(p.gateway->PlayFabID);
        Settle();
    }
    std::int64_t Balance(Player& p) { return Admin().Balance(p.gateway->PlayFabID); }

    static engine::GameObject* At(engine::GameObject* root, const std::string& path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_NE(t, nullptr) << "no " << path;
        return t ? t->gameObject() : nullptr;
    }
    // Presses the button at `path` below `root`; false when it is not there or not pressable.
    static bool Press(engine::GameObject* root, const std::string& path) {
        auto* go = At(root, path);
        auto* b = go ? go->GetComponent<ui::Button>() : nullptr;
        return b && go->activeInHierarchy() && b->Click();
    }
    static bool Shown(engine::GameObject* root, const std::string& path) {
        auto* go = At(root, path);
        return go && go->activeInHierarchy();
    }
    static std::string TextAt(engine::GameObject* root, const std::string& path) {
        auto* go = At(root, path);
        auto* t = go ? go->GetComponent<ui::Text>() : nullptr;
        return t ? t->text : "<none>";
    }

    // Draws the app's screen and writes it to the temporary folder; returns the file.
    static std::string Picture(engine::App& app, const std::string& name) {
        engine::App::Scope s(app);
        render::OffscreenCanvas canvas(1280, 720);
        EXPECT_TRUE(canvas.ok());
        canvas.Draw(app);
        const auto file = std::filesystem::temp_directory_path() / ("cardtable-" + name + "-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(canvas.SavePng(file.string()));
        return file.string();
    }
};

}  // namespace economytest
