/*
 * Drives four bots through sign-in, connection, a shared room and a number of games, one state at
 * a time. Step ticks every member's app, which lets network callbacks run, and then checks whether
 * the whole table may move to the next state. During play the callbacks keep the game going: each
 * relayed play is timed by every member that hears it, and the member whose turn follows sends the
 * next one at once or after its think time. The first failure ends the table for good.
 */
#include "tools/loadtest/LoadTable.h"

#include <chrono>

#include "platform/backend/Backend.h"
#include "platform/backend/SocketTransport.h"
#include "platform/net/Net.h"
#include "tools/loadtest/TimedTransport.h"

namespace loadtest {

namespace {
// Plays are numbered 0 to 51 and play n belongs to member n % 4, which gives 13 tricks of four.
constexpr int kPlaysPerGame = 52;
constexpr const char* kVersion = "Load1.0";

// Sender and receiver sit in one process and read the same steady clock, so their times can be
// subtracted directly.
std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

struct LoadTable::Member {
    std::unique_ptr<engine::App> app;
    net::Client& client() const { return net::Client::For(*app); }
    int seen = 0;  // plays heard this game
    int next = -1;  // the play this bot is thinking over; -1: none
    std::int64_t playAt = 0;
    bool signedIn = false;
    TimedTransport* transport = nullptr;  // owned by the client
};

// Table 2 gets bots 8 to 11, so names and seeds do not repeat between tables with different
// indexes. The handlers registered here capture this, so the table must stay at its address while
// its clients can call back.
LoadTable::LoadTable(int index, TableOptions options) : index_(index), options_(std::move(options)) {
    room_ = "load-" + std::to_string(index_);
    for (int i = 0; i < 4; ++i) {
        auto m = std::make_unique<Member>();
        m->app = std::make_unique<engine::App>(
            engine::AppOptions{.name = room_ + "-m" + std::to_string(i), .seed = std::uint64_t(index_ * 4 + i), .echoLog = false});
        net::SocketLinkOptions o;
        o.address = options_.server;
        // The callbacks capture this plain pointer because m is moved into members_ at the end of
        // the pass; the app itself stays where it is.
        engine::App* app = m->app.get();
        backend::Client::For(*app).SetTransport(std::make_unique<backend::SocketTransport>(o, options_.io));
        net::Client& c = m->client();
        // The rooms know each bot as its backend session's player.
        auto transport = std::make_unique<TimedTransport>(
            o, [app] { return backend::Client::For(*app).SessionTicket(); }, options_.io);
        // The pointer is taken before ownership moves to the client, and is usable only as long as
        // the client keeps this transport.
        m->transport = transport.get();
        c.SetTransport(std::move(transport));
        c.SetNickName("bot" + std::to_string(index_ * 4 + i));
        c.RegisterRpc<int, std::int64_t>("Play", [this, i](const net::RpcCall&, int seq, std::int64_t sentAt) {
            OnPlay(i, seq, sentAt);
        });
        // A lost connection is expected once the table is leaving or done; in any other state it
        // fails the table.
        c.OnDisconnected.Add([this, t = m->transport](net::DisconnectCause cause) {
            if (state_ != State::Leaving && state_ != State::Done)
                Fail(std::string("a member was disconnected in ") + StateName() + ": " + net::ToString(cause) + " (" +
                     t->LastEnd() + ")");
        });
        members_.push_back(std::move(m));
    }
}

LoadTable::~LoadTable() = default;

const char* LoadTable::StateName() const {
    switch (state_) {
        case State::Connecting: return "connecting";
        case State::Creating: return "creating";
        case State::Joining: return "joining";
        case State::Playing: return "playing";
        case State::Leaving: return "leaving";
        case State::Done: return "done";
        case State::Failed: return "failed";
    }
    return "?";
}

// Only the first reason is kept, so follow-up failures, such as other members dropping out, do not
// hide it.
void LoadTable::Fail(const std::string& why) {
    if (state_ == State::Failed) return;
    failure_ = room_ + ": " + why;
    state_ = State::Failed;
}

// Connecting waits for the sign-in reply because the transport sends the session ticket when it
// opens. With run id 7, member 2 of table 1 signs in as load-7-6.
void LoadTable::Start() {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member* m = members_[i].get();
        engine::App::Scope s(*m->app);
        const std::string id = "load-" + std::to_string(options_.runId) + "-" + std::to_string(index_ * 4 + int(i));
        backend::Client::For(*m->app).Call(
            "LoginWithCustomId", {{"CustomId", id}, {"CreateAccount", true}},
            [this, m](const backend::Json&) {
                m->signedIn = true;
                if (!m->client().ConnectUsingSettings({kVersion, "eu"})) Fail("cannot connect");
            },
            [this](const backend::Error& e) { Fail("sign-in failed: " + e.ErrorReport()); });
    }
}

int LoadTable::Connected() const {
    int n = 0;
    for (const auto& m : members_) n += m->client().IsConnected() ? 1 : 0;
    return n;
}

// Swapping with an empty list hands over the relays and clears the store in one step, so none is
// reported twice.
std::vector<LoadTable::Relay> LoadTable::TakeLatencies() {
    std::vector<Relay> out;
    out.swap(latencies_);
    return out;
}

// The call goes to all members through the server, the sender included, so the sender counts and
// times its own play like the others.
void LoadTable::Play(int member, int seq) {
    Member& m = *members_[member];
    engine::App::Scope s(*m.app);
    m.client().Rpc("Play", net::RpcTarget::AllViaServer, {net::Value(seq), net::Value(NowMicros())});
}

// Runs once per member for each play, so a full game adds 4 * 52 = 208 relays. The arrival must be
// taken on every call: skipping one would pair later plays with earlier times.
void LoadTable::OnPlay(int member, int seq, std::int64_t sentAt) {
    Member& m = *members_[member];
    // Timed from the send to the moment the call came off this bot's socket.
    const auto arrived = m.transport->TakePlayArrival();
    const std::int64_t at =
        arrived ? std::chrono::duration_cast<std::chrono::microseconds>(arrived->time_since_epoch()).count() : NowMicros();
    // The difference is held at zero or above before it becomes unsigned, where a negative value
    // would turn into a huge one.
    latencies_.push_back({sentAt, static_cast<std::uint32_t>(std::max<std::int64_t>(0, at - sentAt))});
    ++m.seen;
    // Member 0 notes the trick in the room, as a table's master would.
    if (member == 0 && seq % 4 == 3) m.client().SetRoomProperties({{"T", net::Value(seq / 4)}});
    const int next = seq + 1;
    // After play 5 the next is 6, and 6 % 4 = 2, so only member 2 goes on. After play 51 the next
    // would be 52 and nobody plays.
    if (next >= kPlaysPerGame || next % 4 != member) return;
    if (options_.thinkSeconds <= 0) return Play(member, next);
    m.next = next;
    m.playAt = NowMicros() + static_cast<std::int64_t>(options_.thinkSeconds * 1e6);
}

void LoadTable::PlayDueCards() {
    const std::int64_t now = NowMicros();
    for (std::size_t i = 0; i < members_.size(); ++i) {
        Member& m = *members_[i];
        if (m.next < 0 || now < m.playAt) continue;
        const int seq = m.next;
        // Cleared before sending, so a card goes out once even if later frames come before its
        // relay does.
        m.next = -1;
        Play(static_cast<int>(i), seq);
    }
}

// Callbacks run inside the ticks and may already have failed the table, so the state is looked at
// only afterwards.
bool LoadTable::Step(float dt) {
    for (auto& m : members_) {
        engine::App::Scope s(*m->app);
        m->app->tick(dt);
    }
    switch (state_) {
        case State::Connecting:
            if (Connected() == 4) {
                net::RoomOptions ro;
                ro.MaxPlayers = 4;
                engine::App::Scope s(*members_[0]->app);
                if (!members_[0]->client().CreateRoom(room_, ro)) Fail("cannot create the room");
                else state_ = State::Creating;
            }
            break;
        case State::Creating:
            // The others may join only once member 0 is inside, as the room does not exist before
            // that.
            if (members_[0]->client().InRoom()) {
                for (int i = 1; i < 4; ++i) {
                    engine::App::Scope s(*members_[i]->app);
                    if (!members_[i]->client().JoinRoom(room_)) {
                        Fail("cannot join");
                        return false;
                    }
                }
                state_ = State::Joining;
            }
            break;
        case State::Joining: {
            bool all = true;
            // Each member must see all four players before the first card, since a member not yet
            // in the room would miss plays and never reach 52.
            for (auto& m : members_) all = all && m->client().InRoom() && m->client().PlayerList().size() == 4;
            if (all) {
                state_ = State::Playing;
                for (auto& m : members_) m->seen = 0;
                Play(0, 0);
            }
            break;
        }
        case State::Playing: {
            PlayDueCards();
            bool all = true;
            // The game ends when every member has heard all 52 plays, not when the last is sent,
            // so no play of this game is still on its way when the counts are reset.
            for (auto& m : members_) all = all && m->seen >= kPlaysPerGame;
            if (!all) break;
            ++gamesPlayed_;
            for (auto& m : members_) m->seen = 0;
            if (gamesPlayed_ < options_.games) {
                Play(0, 0);
            } else {
                // The state changes before the disconnects, so the disconnect handler takes them
                // as intended and does not fail the table.
                state_ = State::Leaving;
                for (auto& m : members_) {
                    engine::App::Scope s(*m->app);
                    m->client().Disconnect();
                }
            }
            break;
        }
        case State::Leaving:
            if (Connected() == 0) state_ = State::Done;
            break;
        case State::Done:
        case State::Failed: return false;
    }
    return !Done();
}

}  // namespace loadtest
