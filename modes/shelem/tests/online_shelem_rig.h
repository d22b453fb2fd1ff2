#pragma once
// Online Shelem rig: the shared online table rig with the real "MultiPlayerShelem" scene.
#include "testing/online_table_rig.h"

#include "core/animation/CardAnimator.h"
#include "modes/shelem/MultiplayerGame.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/scenes/MultiPlayerShelemScene.h"

namespace shelemonline {

using onlinetable::GatewaySpy;
using onlinetable::LobbyStub;
using onlinetable::Member;

struct ShelemRigTraits {
    using SceneParts = Shelem::MultiPlayerSceneParts;
    using TableGame = Shelem::MultiplayerGame;
    static constexpr const char* kRoom = "Shelem-Room";
    static constexpr const char* kVersion = "Shelem1.0";
    static constexpr const char* kSceneName = Shelem::MultiPlayerSceneName;
    static void Register(engine::App& app) { Shelem::RegisterMultiPlayerScene(app); }
};

class OnlineShelem : public onlinetable::OnlineTableRig<ShelemRigTraits> {
protected:
    // Four members who act only when their turn timers run out (40 s turns), at the first bid.
    void FourWaitingPlayers() {
        for (int s = 0; s < 4; ++s) AddMember(s, false);
        EnterRoom(Options(0, 0, 0));
        OpenTables();
        ASSERT_TRUE(RunUntil([&] {
            for (std::size_t i = 0; i < 4; ++i)
                if (!Table(i) || Table(i)->gameState != GameState::TurnSelectingBid) return false;
            return true;
        }));
    }
    // The master's record turned into a contract of `bid` for `leader` (the others passed) with
    // the widow in its hand, waiting for the discards; broadcast to all.
    void CraftContract(int leader, int bid) {
        Do(0, [&] {
            auto* p = Shelem::MultiPlayerSceneParts::Find();
            ShelemDataManager* d = p->data.get();
            for (int s = 0; s < 4; ++s) {
                d->SetCurrentTurnPlayer(s);
                if (s == leader) d->PlaceBid(bid);
                else d->PassPlayer();
            }
            d->SetCurrentTurnPlayer(leader);
            d->AddWidowCardsValuesToPlayer(leader, 4);
            d->SetGameState(GameState::WaitForLeader);
            p->game->BroadCastModifiedData();
        });
    }
};

}  // namespace shelemonline
