#pragma once
// Online-table rig: several apps over one in-process networking service, each with a small table
// (a fake controller on the real AbstractGame), its data manager, snapshot queue, turn timer and
// card-play bot. The room session is a settable fake unless a test adds its own before the peer
// starts. Frames are stepped together; nothing sleeps.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/online/RoomSession.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/seats/CardPlayer.h"
#include "core/table/AbstractGame.h"
#include "testing/DataTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/ui/audio/AudioClips.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/widgets/Text.h"

namespace onl {

constexpr float kFrame = 1.0f / 60;

// A table that records what the timer, the queue and the session ask of it.
struct FakeTable : AbstractGame {
    std::vector<GameState> flows;              // the client record's state at each dispatch
    std::function<void(FakeTable&)> onFlow;    // what the state's handler does
    std::vector<std::pair<std::uint8_t, bool>> played;
    std::vector<std::vector<std::uint8_t>> discardsSent;
    std::vector<std::vector<std::uint8_t>> restores;  // LetTheGameBegin; empty = from own record
    std::vector<bool> locks;
    int nextRoundUpdates = 0;

    void GameFlow() override {
        if (DataManager) gameState = DataManager->GetGameState(false);
        currentTurnPlayer = GetCurrentTurnPlayer();
        flows.push_back(gameState);
        if (onFlow) onFlow(*this);
    }
    void ClearTable() override {}
    void PlaySelectedCard(std::uint8_t card, bool reset) override { played.push_back({card, reset}); }
    bool IsItEligableToPlay(Card*, bool) override { return true; }
    void OnCardSelected(Card*) override {}
    bool CheckIfTrickHasEnded(bool) override { return false; }
    void LetTheGameBegin(std::vector<std::uint8_t> data) override { restores.push_back(std::move(data)); }
    void UpdatePlayersNextRound() override { ++nextRoundUpdates; }
    void UpdateTableLock(bool open) override {
        locks.push_back(open);
        OpenTable = open;
    }
    void SendDiscardValues(std::vector<std::uint8_t> d) override { discardsSent.push_back(std::move(d)); }
};

// Connection states by screen index, set by the test.
struct FakeSession : RoomSession {
    enum Status { Bot, Connected, Disconnected };
    std::array<Status, 4> status{Connected, Connected, Connected, Connected};
    bool IsPlayerConnected(int i) const override { return i >= 0 && i < 4 && status[i] == Connected; }
    bool IsPlayerDisconnected(int i) const override { return i >= 0 && i < 4 && status[i] == Disconnected; }
};

// One remote call as a spy receiver saw it.
struct SeenCall {
    std::string name;
    std::string sender;
    std::vector<net::Value> args;
    double time = 0;
};

struct Peer {
    std::unique_ptr<engine::App> app;
    engine::GameObject* root = nullptr;
    FakeTable* table = nullptr;
    PlainDataManager* data = nullptr;
    StateManager* states = nullptr;
    TimeManager* timer = nullptr;
    AbstractRuleBasedPlayer* bot = nullptr;
    FakeSession* session = nullptr;  // null when the test brought its own
    engine::GameObject* waiting = nullptr;
    engine::GameObject* settingCanvas = nullptr;
    engine::GameObject* settingContent = nullptr;
    ui::Text* pauseMessage = nullptr;
    std::array<ui::ProgressBar*, 4> bars{};
    std::vector<SeenCall> calls;  // spied table calls
    net::Client& client() const { return net::Client::For(*app); }
};

class OnlineRig : public ::testing::Test {
protected:
    static constexpr const char* kRoom = "Table1";

    net::Service service;
    std::vector<std::unique_ptr<Peer>> peers;
    engine::Cluster cluster;
    // The proposal the discarding bot stub gives.
    std::vector<std::uint8_t> proposedDiscards{3, 7, 11, 15};

    ~OnlineRig() override {
        // Objects first, while their apps still exist.
        for (auto& p : peers) p->app.reset();
    }

    Peer& P(std::size_t i) { return *peers.at(i); }
    net::Client& C(std::size_t i) { return P(i).client(); }
    void Step(int frames = 1) { cluster.Step(frames); }
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 6000) { return cluster.RunUntil(pred, maxFrames); }
    // Steps until the clock of app 0 has passed t seconds since now.
    void RunFor(double seconds) { cluster.RunFor(seconds); }
    double Now(std::size_t i = 0) { return P(i).app->time().time; }
    void Do(std::size_t i, const std::function<void()>& fn) {
        engine::App::Scope s(*P(i).app);
        fn();
    }

    // n connected peers named p0.. in one room, p0 the master; seats[i] is peer i's "Position"
    // (-1: a watcher). Room properties go with the room's creation.
    void MakeRoom(const std::vector<int>& seats, net::Hashtable roomProps = {{LobbyVar::TimeOut, std::uint8_t(1)}}) {
        for (std::size_t i = 0; i < seats.size(); ++i) {
            auto peer = std::make_unique<Peer>();
            peer->app = std::make_unique<engine::App>(engine::AppOptions{.name = "p" + std::to_string(i), .echoLog = false});
            cluster.Add(*peer->app);
            service.Attach(*peer->app);
            net::Client::For(*peer->app).SetNickName("p" + std::to_string(i));
            peers.push_back(std::move(peer));
        }
        for (std::size_t i = 0; i < seats.size(); ++i) {
            net::Hashtable props{{PhotonVar::PlayerID, std::string("ID") + std::to_string(i)},
                                 {PhotonVar::PlayerLevel, 7 + static_cast<int>(i)}};
            if (seats[i] >= 0) props[PhotonVar::POSITION] = seats[i];
            C(i).SetLocalPlayerProperties(props);
            ASSERT_TRUE(C(i).ConnectUsingSettings({"Shelem1.0", "eu"}));
        }
        ASSERT_TRUE(RunUntil([&] {
            for (std::size_t i = 0; i < peers.size(); ++i)
                if (C(i).State() != net::ClientState::ConnectedToMasterServer) return false;
            return true;
        }));
        net::RoomOptions options;
        options.CustomRoomProperties = std::move(roomProps);
        options.PublishUserId = true;
        ASSERT_TRUE(C(0).CreateRoom(kRoom, options));
        ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }));
        for (std::size_t i = 1; i < peers.size(); ++i) {
            ASSERT_TRUE(C(i).JoinRoom(kRoom));
            ASSERT_TRUE(RunUntil([&] { return C(i).InRoom(); }));
        }
        ASSERT_TRUE(RunUntil([&] {
            for (std::size_t i = 0; i < peers.size(); ++i)
                if (C(i).PlayerList().size() != peers.size()) return false;
            return true;
        }));
    }

    // Builds peer i's table objects; `extra` runs before they come to life (add a session there).
    void Build(std::size_t i, const std::function<void(Peer&)>& extra = {}, bool fakeSession = true) {
        Peer& p = P(i);
        engine::App::Scope s(*p.app);
        p.root = engine::GameObject::Create("Table");
        p.root->SetActive(false);
        p.data = p.root->AddComponent<PlainDataManager>();
        p.data->initialize(52, false);
        p.table = p.root->AddComponent<FakeTable>();
        p.table->DataManager = p.data;
        p.states = p.root->AddComponent<StateManager>();
        p.states->game = p.table;
        p.states->DataManager = p.data;
        p.bot = p.root->AddComponent<AbstractRuleBasedPlayer>();
        p.bot->DataManager = p.data;
        p.bot->PlayCardCallback.Add([t = p.table](std::uint8_t c) { t->PlayBotCard(c); });
        p.timer = p.root->AddComponent<TimeManager>();
        p.timer->MultiGame = p.table;
        p.timer->DataManager = p.data;
        p.timer->MyRuleBasedPlayer = p.bot;
        p.timer->MyRuleBasedReader = [this](GameMode) { return proposedDiscards; };
        p.waiting = engine::GameObject::Create("WaitingForHost", p.root);
        p.waiting->SetActive(false);
        p.timer->WaitingForTheHost = p.waiting;
        p.settingCanvas = engine::GameObject::Create("SettingCanvas", p.root);
        p.settingCanvas->SetActive(false);
        p.settingContent = engine::GameObject::Create("SettingContent", p.settingCanvas);
        p.timer->SettingCanvas = p.settingCanvas;
        p.timer->SettingContent = p.settingContent;
        p.pauseMessage = engine::GameObject::Create("PauseMessage", p.settingCanvas)->AddComponent<ui::Text>();
        p.timer->PauseMessage = p.pauseMessage;
        for (int k = 0; k < 4; ++k) {
            auto* go = engine::GameObject::Create("TimeBar" + std::to_string(k), p.root);
            p.bars[k] = go->AddComponent<ui::ProgressBar>();
            p.bars[k]->loadingBar = engine::GameObject::Create("Fill", go)->AddComponent<ui::Image>();
            p.timer->TimeBar[k] = p.bars[k];
        }
        if (fakeSession) {
            p.session = p.root->AddComponent<FakeSession>();
            p.timer->NetworkManager = p.session;
        }
        if (extra) extra(p);
        p.root->SetActive(true);
    }

    // Records every call of these names that reaches peer i.
    void Spy(std::size_t i, const std::vector<std::string>& names) {
        Peer& p = P(i);
        for (const auto& n : names)
            p.client().RegisterRpc(
                n,
                [&p](const net::RpcCall& c) {
                    p.calls.push_back({c.Name, c.Sender.NickName, c.Args, p.app->time().time});
                },
                &p);
    }

    // Puts the same record on every peer (server and client records): state and seat on turn.
    void SetRecord(GameState state, int turnSeat, int leader = 4) {
        for (std::size_t i = 0; i < peers.size(); ++i) {
            Do(i, [&] {
                PlainDataManager* d = P(i).data;
                d->leader = leader;
                d->SetGameState(state);
                d->SetCurrentTurnPlayer(turnSeat);
                d->SyncServerDataToClient();
                P(i).table->gameState = state;
                P(i).table->currentTurnPlayer = P(i).table->GetCurrentTurnPlayer();
            });
        }
    }

    // Seats the peers' tables as the room does (every table sees seat i at screen index i - own).
    void SeatAll() {
        for (std::size_t i = 0; i < peers.size(); ++i) Do(i, [&] { P(i).table->UpdatePlayerPositions(); });
    }
};

}  // namespace onl
