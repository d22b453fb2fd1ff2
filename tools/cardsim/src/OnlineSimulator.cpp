/*
 * Runs whole games with four apps stepped together in one cluster and joined through one
 * in-process networking service. Setup builds and connects the apps once; each PlayGame then
 * enters a fresh room, loads the table scene everywhere, steps until all four tables are finished
 * or time runs out, and returns to the idle scene. Scene-load handlers switch on automatic play
 * and collect records and scores while the cluster steps. After play the records are compared
 * between members, and RunOnline adds the results into the summary. A setup or room failure is
 * kept in the summary's error text and ends the run.
 */
#include "tools/cardsim/src/OnlineSimulator.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/animation/HokmCardAnimator.h"
#include "core/constants/Constants.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/util/Utils.h"
#include "modes/hokm/HokmData.h"
#include "modes/hokm/HokmDataManager.h"
#include "modes/hokm/scenes/MultiPlayerHokmScene.h"
#include "modes/hokm/MultiplayerGame.h"
#include "modes/shelem/MultiplayerGame.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/scenes/MultiPlayerShelemScene.h"
#include "platform/engine/App.h"
#include "platform/engine/Cluster.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Net.h"

namespace cardsim {

namespace {

// Limit on the sample of messages in the summary, shared by logged errors and record mismatches.
// Errors past it are still counted, just not quoted.
constexpr std::size_t kErrorsKept = 5;
constexpr float kFrame = 1.0f / 60;
// An empty scene that stands between games, so the table of one game is gone before the next room
// is entered.
constexpr const char* kIdleScene = "CardsimIdle";
// Limit for each wait on connecting, entering or leaving a room. Play itself is limited by
// maxGameSeconds instead.
constexpr int kSetupFrames = 2000;

using Record = std::vector<std::uint8_t>;

// One seat's app.
struct Member {
    std::unique_ptr<engine::App> app;
    // PlayGame clears this at the start, so a comparison covers one game only.
    std::vector<Record> records;  // the server record at each snapshot queued this game
    net::Client& client() const { return net::Client::For(*app); }
};

// The table of a member as the runner needs it, for either game.
struct TableView {
    // Borrowed from the loaded scene and null when there is no table. Fetch a new view after a
    // scene change instead of keeping one.
    AbstractGame* game = nullptr;
    AbstractDataManager* data = nullptr;
};

class OnlineRun {
public:
    // Options and summary are held by reference and must outlive the run. Any game name other than
    // "shelem" is played as Hokm, so the name has to be checked beforehand.
    OnlineRun(const Options& options, RunSummary& summary)
        : options_(options), summary_(summary), shelem_(options.game == "shelem"), cluster_({}, kFrame) {
        cluster_.fastForward = true;
        cluster_.maxJump = 60;
    }

    bool Setup(const std::string& appVersion) {
        for (int i = 0; i < 4; ++i) {
            auto m = std::make_unique<Member>();
            engine::AppOptions o;
            o.name = "cardsim-m" + std::to_string(i);
            // Neighbouring seeds keep the members apart: seed 7 gives 7, 8, 9 and 10. PlayGame
            // seeds them again before each game.
            o.seed = options_.seed + static_cast<std::uint64_t>(i);
            o.echoLog = false;
            m->app = std::make_unique<engine::App>(o);
            members_.push_back(std::move(m));
        }
        for (std::size_t i = 0; i < members_.size(); ++i) {
            Member* raw = members_[i].get();
            engine::App& app = *raw->app;
            cluster_.Add(app);
            service_.Attach(app);
            // The calls below that take no app, such as Utils::AppVersion(), need this scope to
            // work on the right member.
            engine::App::Scope s(app);
            app.log().echo = options_.verbose;
            app.log().echoLevel = engine::LogType::Log;
            // Quiet runs drop plain log lines but keep warnings and errors, so the handler below
            // still receives what it collects.
            if (!options_.verbose) app.log().level = engine::LogType::Warning;
            app.log().messageReceived.Add([this, i](const std::string& message, const std::string&, engine::LogType t) {
                if (t == engine::LogType::Error || t == engine::LogType::Exception || t == engine::LogType::Assert)
                    if (summary_.firstErrors.size() < kErrorsKept)
                        summary_.firstErrors.push_back("m" + std::to_string(i) + ": " + message);
            });
            Utils::AppVersion() = appVersion;
            if (shelem_) Shelem::RegisterMultiPlayerScene(app);
            else Hokm::RegisterMultiPlayerScene(app);
            app.RegisterScene(kIdleScene, [](engine::App&) {});
            // The raw pointer stays valid when members_ grows, because the vector holds
            // unique_ptrs and the Member itself does not move.
            app.sceneLoaded.Add([this, raw, i](const std::string& name) { OnSceneLoaded(*raw, i, name); });
            net::Client& c = net::Client::For(app);
            c.SetNickName("m" + std::to_string(i));
            // The member's index is its seat, so member 0 sits at position 0 and has the id "ID0"
            // that RoomOptions names.
            c.SetLocalPlayerProperties({{PhotonVar::POSITION, static_cast<int>(i)},
                                        {PhotonVar::PlayerID, std::string("ID") + std::to_string(i)},
                                        {PhotonVar::PlayerLevel, 10}});
            // This only starts the connection. The wait comes after the loop, when all four
            // clients are attached and can advance together.
            if (!c.ConnectUsingSettings({appVersion, "cardsim"})) return Fail("member " + std::to_string(i) + " cannot connect");
        }
        return StepUntil([&] { return AllIn(net::ClientState::ConnectedToMasterServer); }, "connecting");
    }

    // Plays game k of this run. The order matters: enter the room, take the baselines, seed and
    // load, play, read the results while the table still exists, then leave and count what stayed
    // behind.
    GameResult PlayGame(int k) {
        GameResult r;
        counted_ = GameResult{};
        for (auto& m : members_) m->records.clear();
        // The empty result returned here is not recorded, since the failure has set summary_.error
        // and RunOnline stops on it.
        if (!EnterRoom(k)) return r;

        // Taken after the room is entered, so errors logged and frames spent on joining are not
        // charged to the game.
        std::uint64_t errorsBefore = 0, framesBefore = members_[0]->app->time().frameCount;
        for (auto& m : members_) errorsBefore += m->app->log().ErrorCount();
        for (std::size_t i = 0; i < members_.size(); ++i) {
            engine::App::Scope s(*members_[i]->app);
            // The seed depends on the absolute game number: first game 3 with k = 2 and first game
            // 5 with k = 0 both use game 5, so a single game can be replayed alone. Adding i gives
            // each member its own sequence.
            members_[i]->app->random().Seed(GameSeed(options_.seed, options_.firstGame + k) + i);
            members_[i]->app->LoadScene(shelem_ ? Shelem::MultiPlayerSceneName : Hokm::MultiPlayerSceneName);
        }
        // The cluster moves only after all four loads were requested, so no member starts its
        // table ahead of the others.
        cluster_.Step();

        // The limit is measured on member 0's own clock, not on the wall time reported in the
        // summary. A table that hangs ends as an unfinished game.
        const double deadline = members_[0]->app->time().unscaledTime + options_.maxGameSeconds;
        while (!AllFinished() && members_[0]->app->time().unscaledTime < deadline) cluster_.Step();

        // For Shelem, counted_ was filled during the steps by member 0's RoundScored handler. For
        // Hokm it is still zero and CountHands fills the result below.
        r = counted_;
        r.finished = AllFinished();
        if (r.finished) {
            TableView t = View(0);
            const int us = t.data->GetTotalScore(0, true), them = t.data->GetTotalScore(1, true);
            // Equal totals count as a win for side 0.
            r.winner = us >= them ? 0 : 1;
        }
        if (!shelem_) CountHands(r);
        std::uint64_t errorsAfter = 0;
        for (auto& m : members_) errorsAfter += m->app->log().ErrorCount();
        r.errors = errorsAfter - errorsBefore;
        r.frames = members_[0]->app->time().frameCount - framesBefore;
        // A mismatch adds one error even if no app logged anything, so a silent difference still
        // shows in the totals.
        if (!SameRecords(k)) ++r.errors;
        LeaveRoom();
        // Counted after leaving, so these figures show objects, receivers and rooms that outlived
        // the game. Growth from game to game points to something that is not released.
        for (auto& m : members_) {
            r.keptObjects += m->app->objectCount();
            r.keptReceivers += m->client().RpcReceiverCount();
        }
        r.keptRooms = service_.RoomNames().size();
        return r;
    }

private:
    // Returns false so that callers can record the reason and give up in one statement.
    bool Fail(const std::string& why) {
        summary_.error = why;
        return false;
    }

    bool StepUntil(const std::function<bool()>& pred, const char* what) {
        if (cluster_.RunUntil(pred, kSetupFrames)) return true;
        return Fail(std::string("online run stuck while ") + what);
    }

    bool AllIn(net::ClientState state) {
        return std::all_of(members_.begin(), members_.end(), [&](const auto& m) { return m->client().State() == state; });
    }

    // Hooks up a freshly loaded table. It must run on every load, since each game has a new scene
    // and new game objects. The idle scene matches neither name and is left alone.
    void OnSceneLoaded(Member& m, std::size_t i, const std::string& name) {
        if (name == Shelem::MultiPlayerSceneName) {
            auto* p = Shelem::MultiPlayerSceneParts::Find();
            if (!p) return;
            p->animator->Enabled = false;
            p->game->AutoPlay = true;
            // Each record is copied into the member, which outlives the scene, so the comparison
            // does not depend on the table's own data.
            p->game->SnapshotQueued.Add([&m](const Record& r) { m.records.push_back(r); });
            // All four tables score the same hand. Listening on member 0 alone counts it once
            // instead of four times.
            if (i == 0) {
                engine::Ref<Shelem::MultiplayerGame> g(p->game.get());
                p->game->RoundScored.Add([this, g](const Shelem::RoundResult& r) {
                    ++counted_.rounds;
                    if (r.made) ++counted_.contractsMade;
                    else ++counted_.contractsFailed;
                    // The bid decides this count, not the outcome: a failed Shelem or Super Shelem
                    // contract is included too.
                    if (g && g->GameConfig && (g->GameConfig->IsShelem(r.bid) || g->GameConfig->IsSuperShelem(r.bid)))
                        ++counted_.shelemContracts;
                });
            }
        } else if (name == Hokm::MultiPlayerSceneName) {
            auto* p = Hokm::MultiPlayerSceneParts::Find();
            if (!p) return;
            p->animator->Enabled = false;
            p->game->AutoPlay = true;
            p->game->SnapshotQueued.Add([&m](const Record& r) { m.records.push_back(r); });
        }
    }

    // Looks the table up anew on each call. Find takes no app, so the scope selects whose scene is
    // searched.
    TableView View(std::size_t i) {
        TableView v;
        engine::App::Scope s(*members_[i]->app);
        if (shelem_) {
            if (auto* p = Shelem::MultiPlayerSceneParts::Find()) v = {p->game.get(), p->data.get()};
        } else if (auto* p = Hokm::MultiPlayerSceneParts::Find()) {
            v = {p->game.get(), p->data.get()};
        }
        return v;
    }

    bool AllFinished() {
        for (std::size_t i = 0; i < members_.size(); ++i) {
            TableView t = View(i);
            // A missing table counts as not finished, so a scene that failed to load runs into the
            // time limit instead of passing as a finished game.
            if (!t.game || !t.game->IsGameFinished) return false;
        }
        return true;
    }

    net::Hashtable RoomOptions() const {
        // Normal and any unlisted type stay 0. Check has already refused the types a game does not
        // support.
        int type = 0;
        if (options_.type == "joker") type = 1;
        if (options_.type == "nares") type = 2;
        // The casts fix the stored type as one byte; a plain int would put a different type into
        // the property table.
        return {{LobbyVar::GameType, std::uint8_t(type)},
                {LobbyVar::TimeOut, std::uint8_t(2)},
                {LobbyVar::Score, std::uint8_t(std::clamp(options_.endScore, 0, 3))},
                {LobbyVar::ScoreType, std::uint8_t(options_.score == "classic" ? 0 : 1)},
                {LobbyVar::RoomLevel, std::uint8_t(0)},
                {LobbyVar::FriendlyTable, false},
                {LobbyVar::OpenTable, true},
                {LobbyVar::ChatAllowed, true},
                {PhotonVar::PlayerID, std::string("ID0")}};
    }

    // Member 0 must be inside before the others try to join, because the room exists only once its
    // creation has gone through.
    bool EnterRoom(int k) {
        // Named by absolute game number: first game 10 with k = 2 gives "cardsim-12", so each game
        // of a run has its own room.
        const std::string room = "cardsim-" + std::to_string(options_.firstGame + k);
        net::RoomOptions ro;
        ro.CustomRoomProperties = RoomOptions();
        ro.PublishUserId = true;
        {
            engine::App::Scope s(*members_[0]->app);
            if (!members_[0]->client().CreateRoom(room, ro)) return Fail("cannot create " + room);
        }
        if (!StepUntil([&] { return members_[0]->client().InRoom(); }, "creating the room")) return false;
        for (std::size_t i = 1; i < members_.size(); ++i) {
            engine::App::Scope s(*members_[i]->app);
            if (!members_[i]->client().JoinRoom(room)) return Fail("cannot join " + room);
        }
        // Being in the room is not enough: every client must also see four players, or a table
        // could start with a seat its own app does not know of yet.
        return StepUntil([&] {
            return std::all_of(members_.begin(), members_.end(), [](const auto& m) {
                return m->client().InRoom() && m->client().PlayerList().size() == 4;
            });
        }, "joining the room");
    }

    // The idle scene is loaded and stepped once before anyone leaves, so the tables are not left
    // running while their room empties. If leaving stalls, summary_.error is set and RunOnline
    // drops this game's result.
    void LeaveRoom() {
        for (auto& m : members_) {
            engine::App::Scope s(*m->app);
            m->app->LoadScene(kIdleScene);
        }
        cluster_.Step();
        for (auto& m : members_) {
            engine::App::Scope s(*m->app);
            if (m->client().InRoom()) m->client().LeaveRoom();
        }
        StepUntil([&] { return AllIn(net::ClientState::ConnectedToMasterServer); }, "leaving the room");
    }

    // Removes only neighbouring repeats: A A B A becomes A B A. A member may queue the same record
    // twice in a row, but a return to an earlier record is kept because the order is compared.
    static std::vector<Record> Distinct(const std::vector<Record>& rs) {
        std::vector<Record> out;
        for (const auto& r : rs)
            if (out.empty() || out.back() != r) out.push_back(r);
        return out;
    }

    // The four members went through the same server records in the same order.
    bool SameRecords(int k) {
        const auto canon = Distinct(members_[0]->records);
        // Counts member 0's distinct records only, not the sum over four members.
        summary_.snapshots += canon.size();
        for (std::size_t i = 1; i < members_.size(); ++i) {
            const auto other = Distinct(members_[i]->records);
            // Ends at the first difference or at the end of the shorter list. With 10 and 8
            // records that agree as far as they go, j stops at 8 and the message says "snapshot 8
            // of 10", counted from zero.
            std::size_t j = 0;
            while (j < canon.size() && j < other.size() && canon[j] == other[j]) ++j;
            if (j == canon.size() && j == other.size()) continue;
            ++summary_.mismatches;
            if (summary_.firstErrors.size() < kErrorsKept)
                summary_.firstErrors.push_back("game " + std::to_string(options_.firstGame + k) + ": member " +
                                               std::to_string(i) + "'s server record differs at snapshot " +
                                               std::to_string(j) + " of " + std::to_string(canon.size()));
            // Stops at the first member that differs, so one game adds at most one mismatch.
            return false;
        }
        return true;
    }

    // Hands of a Hokm game from the master's records: each hand ends in one SkipTheRest record.
    void CountHands(GameResult& r) {
        // Repeats are removed first, or a SkipTheRest record queued twice in a row would count as
        // two hands.
        for (const auto& rec : Distinct(members_[0]->records)) {
            Hokm::ProtectedData d;
            // A record that cannot be decoded is passed over and adds no hand.
            if (!d.Deserialize(rec) || d.GetGameState() != GameState::SkipTheRest) continue;
            ++r.rounds;
            const int hakem = d.GetCurrentLeader();
            if (d.GetScore(hakem) >= Constants::HOKM_POINT_NEEDED) ++r.contractsMade;
            else ++r.contractsFailed;
        }
    }

    const Options& options_;
    RunSummary& summary_;
    const bool shelem_;
    // Declared before the cluster and the members, so it is destroyed after both.
    net::Service service_;
    engine::Cluster cluster_;
    std::vector<std::unique_ptr<Member>> members_;
    // Running count of the current game, written by scene handlers and cleared when the next game
    // starts.
    GameResult counted_;

public:
    ~OnlineRun() {
        // Objects first, while the service still exists.
        for (auto& m : members_) m->app.reset();
    }
};

}  // namespace

// Checks the options, plays the games and adds them up. The driver serves here only for its
// checks, end score and version string; OnlineRun loads the multiplayer scenes itself.
RunSummary RunOnline(const Options& options) {
    RunSummary summary;
    summary.options = options;
    auto driver = MakeDriver(options.game);
    if (!driver) {
        summary.error = "unknown game " + options.game;
        return summary;
    }
    if (std::string why = driver->Check(options); !why.empty()) {
        summary.error = why;
        return summary;
    }
    summary.endScore = driver->EndScore(options);

    const auto start = std::chrono::steady_clock::now();
    {
        // The run lives in an inner block, so closing the four apps is part of the measured time.
        // If Setup fails, the summary returns with its error and without a wall time.
        OnlineRun run(options, summary);
        if (!run.Setup(driver->AppVersion())) return summary;
        for (int k = 0; k < options.games; ++k) {
            GameResult r = run.PlayGame(k);
            // Tested before the result is stored, so a game cut short by a room failure appears
            // neither in games nor in the totals.
            if (!summary.error.empty()) break;
            summary.games.push_back(r);
            if (r.finished) {
                ++summary.finished;
                // Guards the index into wins. Unfinished games skip this but still add their
                // rounds, errors and frames below.
                if (r.winner == 0 || r.winner == 1) ++summary.wins[r.winner];
            }
            summary.rounds += r.rounds;
            summary.contractsMade += r.contractsMade;
            summary.contractsFailed += r.contractsFailed;
            summary.shelemContracts += r.shelemContracts;
            summary.errors += r.errors;
            summary.frames += r.frames;
        }
    }
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return summary;
}

}  // namespace cardsim
