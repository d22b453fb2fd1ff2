/*
 * Lets the online tests run real Hokm tables: HokmRigTraits gives the rig template its types, room
 * constants and scene registration at compile time, and the OnlineHokm fixture inherits the rest.
 */
#pragma once
// Online Hokm rig: the shared online table rig with the real "MultiPlayerHokm" scene.
#include "testing/online_table_rig.h"

#include "core/animation/HokmCardAnimator.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/scenes/MultiPlayerHokmScene.h"
#include "modes/hokm/MultiplayerGame.h"

namespace hokmonline {

using onlinetable::GatewaySpy;
using onlinetable::LobbyStub;
using onlinetable::Member;

struct HokmRigTraits {
    using SceneParts = Hokm::MultiPlayerSceneParts;
    using TableGame = Hokm::MultiplayerGame;
    static constexpr const char* kRoom = "Hokm-Room";
    static constexpr const char* kVersion = "Hokm1.0";
    static constexpr const char* kSceneName = Hokm::MultiPlayerSceneName;
    // The scene goes into the app passed in, so an app must be registered before it can open the
    // table.
    static void Register(engine::App& app) { Hokm::RegisterMultiPlayerScene(app); }
};

class OnlineHokm : public onlinetable::OnlineTableRig<HokmRigTraits> {};

}  // namespace hokmonline
