#pragma once
// Online table rig shared by the game modes' tests: several apps in one process over the in-process
// networking service, each with the game's real table scene. Every table records its server record
// whenever it queues a snapshot, so a test can compare what the members went through. Card moves are
// instant and the cluster fast-forwards, so a whole game takes a few seconds of CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/util/Utils.h"
#include "modes/session/Netcode.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"

namespace onlinetable {

// A backend gateway that writes down, in order, what the table asks of it.
struct GatewaySpy : PlayFabOperation {
    std::vector<std::string> calls;
    int level = 10;
    std::vector<std::string> banned;
    GatewaySpy() { Data.Coin = 100000; }
    bool VipStatus() const override { return false; }
    int GetLevel() const override { return level; }
    void GetLeaderboardAroundMe() override {}
    void RefreshNextReset() override {}
    void AddNewTrophy(int value, bool) override { calls.push_back("trophy " + std::to_string(value)); }
    void AddNewXP(int value, bool) override { calls.push_back("xp " + std::to_string(value)); }
    void ReleaseRewards() override { calls.push_back("release"); }
    void ResetTrophyAndXP() override { calls.push_back("reset"); }
    void AddNewOpponent(const std::string&) override {}
    int GetTrophyFarm(const std::string&) const override { return 2; }
    void AddCoin(int value) override {
        Data.Coin += value;
        calls.push_back("coin " + std::to_string(value));
    }
    bool BeefWithThisPlayerById(const std::string& id) const override {
        return std::find(banned.begin(), banned.end(), id) != banned.end();
    }
    void DownloadProfilePicture(const std::string&, ui::Image*) override {}
};

// The lobby of these tests: leaving a table leaves the room.
class LobbyStub : public engine::Component {
public:
    void Start() override {
        net::Client& c = net::Client::Get();
        if (c.InRoom()) c.LeaveRoom();
    }
};

struct Member {
    std::unique_ptr<engine::App> app;
    std::unique_ptr<GatewaySpy> gateway;
    int seat = -1;        // "Position"; -1 a watcher
    bool autoPlay = true;  // the bots play this seat at once
    // The server record at each snapshot queued, in order.
    std::vector<std::vector<std::uint8_t>> records;
    int tablesBuilt = 0;
    std::vector<std::string> errors;  // the first error lines logged
    net::Client& client() const { return net::Client::For(*app); }
};

// The rig of one game's online table. `Traits` names the game: `SceneParts` and `TableGame`
// (the scene's parts and its table), `kRoom`, `kVersion`, `kSceneName` and `Register(app)`.
template <typename Traits>
class OnlineTableRig : public ::testing::Test {
public:
    using SceneParts = typename Traits::SceneParts;
    using TableGame = typename Traits::TableGame;
    static constexpr const char* kRoom = Traits::kRoom;
    static net::Hashtable Options(int gameType = 0, int score = 0, int timeout = 2) {
        return {{LobbyVar::GameType, std::uint8_t(gameType)}, {LobbyVar::TimeOut, std::uint8_t(timeout)},
                {LobbyVar::Score, std::uint8_t(score)},       {LobbyVar::RoomLevel, std::uint8_t(0)},
                {LobbyVar::FriendlyTable, false},             {LobbyVar::OpenTable, true},
                {PhotonVar::PlayerID, std::string("ID0")},    {LobbyVar::ScoreType, std::uint8_t(1)},
                {LobbyVar::ChatAllowed, true}};
    }

protected:
    net::Service service;
    engine::Cluster cluster;
    std::vector<std::unique_ptr<Member>> members;

    // A rig over another transport sets these: how an app reaches the service, and what runs
    // after each frame (waiting for the wire to go quiet).
    std::function<void(engine::App&)> attach;
    std::function<void()> afterStep;

    OnlineTableRig() { cluster.fastForward = true; }
    ~OnlineTableRig() override {
        for (auto& m : members) {
            {
                engine::App::Scope s(*m->app);
                if (PlayFabOperation::instance() == m->gateway.get()) PlayFabOperation::instance() = nullptr;
            }
            m->app.reset();
        }
    }

    Member& M(std::size_t i) { return *members.at(i); }
    net::Client& C(std::size_t i) { return M(i).client(); }
    void Do(std::size_t i, const std::function<void()>& fn) {
        engine::App::Scope s(*M(i).app);
        fn();
    }
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 400000) {
        if (!afterStep) return cluster.RunUntil(pred, maxFrames);
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    void Step() {
        cluster.Step();
        if (afterStep) afterStep();
    }

    // The scene's parts of member i; null while its table scene is not loaded.
    SceneParts* Parts(std::size_t i) {
        SceneParts* p = nullptr;
        Do(i, [&] { p = SceneParts::Find(); });
        return p;
    }
    TableGame* Table(std::size_t i) {
        auto* p = Parts(i);
        return p ? p->game.get() : nullptr;
    }
    std::vector<std::uint8_t> ServerRecord(std::size_t i) {
        std::vector<std::uint8_t> out;
        Do(i, [&] {
            if (auto* p = SceneParts::Find())
                if (auto d = p->data->GetSerializedData()) out = *d;
        });
        return out;
    }
    GameState ServerState(std::size_t i) {
        GameState s = GameState::Idle;
        Do(i, [&] {
            if (auto* p = SceneParts::Find(); p && p->data->Data) s = p->data->GetGameState(true);
        });
        return s;
    }

    // A member with its own app, gateway and stored preferences, connected to the service.
    Member& AddMember(int seat, bool autoPlay = true) {
        auto m = std::make_unique<Member>();
        const std::size_t i = members.size();
        m->app = std::make_unique<engine::App>(
            engine::AppOptions{.name = "m" + std::to_string(i), .seed = 1000 + i, .echoLog = false});
        m->seat = seat;
        m->autoPlay = autoPlay;
        m->gateway = std::make_unique<GatewaySpy>();
        Member* raw = m.get();
        engine::App& app = *m->app;
        cluster.Add(app);
        if (attach) attach(app);
        else service.Attach(app);
        {
            engine::App::Scope s(app);
            Utils::AppVersion() = Traits::kVersion;
            PlayFabOperation::instance() = m->gateway.get();
            PlayFabOperation::ID() = "ID" + std::to_string(i);
            Traits::Register(app);
            app.RegisterScene("Lobby", [](engine::App&) {
                engine::GameObject::Create("Lobby")->AddComponent<LobbyStub>();
            });
            app.log().messageReceived.Add([raw](const std::string& m, const std::string&, engine::LogType t) {
                if ((t == engine::LogType::Error || t == engine::LogType::Exception) && raw->errors.size() < 5)
                    raw->errors.push_back(m);
            });
            app.sceneLoaded.Add([raw](const std::string& name) {
                if (name != Traits::kSceneName) return;
                auto* p = SceneParts::Find();
                if (!p) return;
                ++raw->tablesBuilt;
                p->animator->Enabled = false;
                p->game->AutoPlay = raw->autoPlay;
                p->game->SnapshotQueued.Add(
                    [raw](const std::vector<std::uint8_t>& r) { raw->records.push_back(r); });
            });
            net::Client& c = net::Client::For(app);
            c.SetNickName("m" + std::to_string(i));
            net::Hashtable props{{PhotonVar::PlayerID, std::string("ID") + std::to_string(i)},
                                 {PhotonVar::PlayerLevel, 10}};
            if (seat >= 0) props[PhotonVar::POSITION] = seat;
            c.SetLocalPlayerProperties(props);
            EXPECT_TRUE(c.ConnectUsingSettings({Traits::kVersion, "eu"}));
        }
        members.push_back(std::move(m));
        EXPECT_TRUE(RunUntil([&] { return C(i).State() == net::ClientState::ConnectedToMasterServer; }, 600));
        return *members.back();
    }

    // Member 0 makes the room; the others join in order.
    void EnterRoom(const net::Hashtable& props) {
        net::RoomOptions options;
        options.CustomRoomProperties = props;
        options.PublishUserId = true;
        options.EmptyRoomTtl = 120000;
        Do(0, [&] { ASSERT_TRUE(C(0).CreateRoom(kRoom, options)); });
        ASSERT_TRUE(RunUntil([&] { return C(0).InRoom(); }, 600));
        for (std::size_t i = 1; i < members.size(); ++i) Join(i);
    }
    void Join(std::size_t i) {
        Do(i, [&] { ASSERT_TRUE(C(i).JoinRoom(kRoom)); });
        ASSERT_TRUE(RunUntil([&] { return C(i).InRoom(); }, 600));
        ASSERT_TRUE(RunUntil([&] {
            for (std::size_t k = 0; k <= i; ++k)
                if (C(k).InRoom() && C(k).PlayerList().size() < i + 1) return false;
            return true;
        }, 600));
    }
    // Every member in `who` opens the table scene in the same frame.
    void OpenTables(const std::vector<std::size_t>& who) {
        for (auto i : who) Do(i, [&] { M(i).app->LoadScene(Traits::kSceneName); });
        Step();
    }
    void OpenTables() {
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < members.size(); ++i) all.push_back(i);
        OpenTables(all);
    }

    // Four seated members playing their own seats, in a room with these options.
    void FourPlayers(const net::Hashtable& props = Options()) {
        for (int s = 0; s < 4; ++s) AddMember(s);
        EnterRoom(props);
        OpenTables();
    }

    bool Finished(std::size_t i) {
        auto* t = Table(i);
        return t && t->IsGameFinished &&
               (t->gameState == GameState::GameFinished || t->gameState == GameState::PrematureFinished);
    }
    bool AllFinished(const std::vector<std::size_t>& who) {
        return std::all_of(who.begin(), who.end(), [&](std::size_t i) { return Finished(i); });
    }

    // The records a member went through, without the repeats a restore adds.
    static std::vector<std::vector<std::uint8_t>> Distinct(const std::vector<std::vector<std::uint8_t>>& rs) {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& r : rs)
            if (out.empty() || out.back() != r) out.push_back(r);
        return out;
    }
    // Members in `same` went through the same records in the same order, and each member in
    // `partial` (who joined late or came back) went through some of them, in that order.
    void ExpectSameRecords(const std::vector<std::size_t>& same, const std::vector<std::size_t>& partial = {},
                           std::size_t atLeast = 10) {
        ASSERT_FALSE(same.empty());
        const auto canon = Distinct(M(same[0]).records);
        EXPECT_GE(canon.size(), atLeast);
        for (std::size_t k = 1; k < same.size(); ++k) {
            const auto other = Distinct(M(same[k]).records);
            ASSERT_EQ(other.size(), canon.size()) << "member " << same[k];
            for (std::size_t j = 0; j < canon.size(); ++j)
                ASSERT_EQ(other[j], canon[j]) << "member " << same[k] << " snapshot " << j;
        }
        for (std::size_t i : partial) {
            const auto mine = Distinct(M(i).records);
            std::size_t at = 0, matched = 0;
            for (const auto& r : mine) {
                while (at < canon.size() && canon[at] != r) ++at;
                if (at == canon.size()) break;
                ++matched;
                ++at;
            }
            EXPECT_EQ(matched, mine.size()) << "member " << i << " went through a record the others did not";
        }
        for (std::size_t k = 1; k < same.size(); ++k) EXPECT_EQ(ServerRecord(same[k]), ServerRecord(same[0]));
    }

    // Member i sends a call as its own code would.
    void Send(std::size_t i, const std::string& name, std::vector<net::Value> args,
              net::RpcTarget target = net::RpcTarget::AllViaServer) {
        Do(i, [&] { C(i).Rpc(name, target, std::move(args)); });
    }
    // Steps until every table shows this state with its snapshot done and nothing queued.
    bool Settle(GameState state, int frames = 2000) {
        return RunUntil([&] {
            for (std::size_t i = 0; i < members.size(); ++i) {
                auto* p = Parts(i);
                if (!p || p->game->gameState != state || !p->states->States.empty()) return false;
            }
            return true;
        }, frames);
    }
    // The server record's hand of a seat on member i.
    std::vector<std::uint8_t> Hand(std::size_t i, int seat) {
        std::vector<std::uint8_t> out;
        Do(i, [&] {
            if (auto* h = Parts(i)->data->PlayerCards(seat, true)) out = *h;
        });
        return out;
    }
    // Every member's server record, which must be the same everywhere.
    std::vector<std::uint8_t> CommonRecord() {
        const auto r = ServerRecord(0);
        for (std::size_t i = 1; i < members.size(); ++i) EXPECT_EQ(ServerRecord(i), r) << "member " << i;
        return r;
    }

    // Errors logged by member i so far; the first ones are printed.
    std::size_t Errors(std::size_t i) {
        for (const auto& e : M(i).errors) ADD_FAILURE() << "member " << i << ": " << e;
        return M(i).app->log().ErrorCount();
    }
};

}  // namespace onlinetable
