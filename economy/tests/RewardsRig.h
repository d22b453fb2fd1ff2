#pragma once
// Lobby-side apps for the wallet, rewards and tier-board tests on the local backend service: each
// signed in with its own gateway, the sound service made, and a canvas to build the panels on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "backend/tests/GatewayRig.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/ui/UI.h"

namespace rewardstest {

using gatewaytest::Player;
using Json = nlohmann::json;

class RewardsRig : public gatewaytest::GatewayRig {
protected:
    // A signed-in player of Shelem with a lobby canvas.
    Player& Lobby(const std::string& name, const std::string& customId = {}) {
        Player& p = customId.empty() ? SignedIn(name) : SignedIn(name, customId);
        engine::App::Scope s(*p.app);
        Utils::AppVersion() = "Shelem1.0";
        p.gateway->NickName = name;
        Localization::Default().CurrentLanguage = Language::English;
        AudioManger::CreateDefault();
        ui::AudioClips::ClearHistory();
        auto* cam = engine::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<ui::Camera>()->orthographicSize = 5;
        canvas = engine::GameObject::Create("Canvas");
        return p;
    }
    long long Balance(Player& p) { return Admin().Balance(p.gateway->PlayFabID); }
    // Seconds of frames for every app.
    void Run(double seconds) { Step(static_cast<int>(seconds / gatewaytest::kFrame) + 1); }
    static int Played(const std::string& sound) {
        const std::string clip = "Sounds/" + sound;
        const auto& h = ui::AudioClips::History();
        return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const ui::PlayedSound& s) { return s.clip == clip; }));
    }

    engine::GameObject* canvas = nullptr;
};

}  // namespace rewardstest
