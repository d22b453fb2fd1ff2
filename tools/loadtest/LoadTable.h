#pragma once
// One table of the load run: four bot clients, each an app of its own with a networking client
// on a socket. Member 0 makes the room; the four then play games of 52 plays, each play a
// remote call through the server to all four in server order, the player after the last one
// playing next (after a think time, as a player would), and member 0 writing the trick number
// into the room after every fourth play.
// A play carries its send time, so every receiver measures the relay.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/App.h"
#include "platform/net/IoThread.h"
#include "platform/net/SocketLink.h"

namespace loadtest {

struct TableOptions {
    net::SocketAddress server;
    int games = 1;  // games each table plays before it leaves
    double thinkSeconds = 0;  // how long a bot holds its card before playing it
    long runId = 0;  // keeps the bots' backend accounts of one run apart from another's
    std::shared_ptr<net::IoThread> io;
};

class LoadTable {
public:
    LoadTable(int index, TableOptions options);
    ~LoadTable();

    // Signs the four members in to the backend, then connects them.
    void Start();
    // One frame of each member; false once the table is done (or failed).
    bool Step(float dt);

    bool Done() const { return state_ == State::Done || state_ == State::Failed; }
    bool Failed() const { return state_ == State::Failed; }
    const std::string& failure() const { return failure_; }
    int GamesPlayed() const { return gamesPlayed_; }
    int Connected() const;
    // One relayed call seen by a member: when it was sent and how long it took, in microseconds.
    struct Relay {
        std::int64_t sentAt = 0;  // steady clock
        std::uint32_t micros = 0;
    };
    // Relays seen by this table's members since the last call.
    std::vector<Relay> TakeLatencies();

private:
    enum class State { Connecting, Creating, Joining, Playing, Leaving, Done, Failed };
    struct Member;
    void Fail(const std::string& why);
    const char* StateName() const;
    void OnPlay(int member, int seq, std::int64_t sentAt);
    void Play(int member, int seq);
    void PlayDueCards();

    int index_;
    TableOptions options_;
    std::vector<std::unique_ptr<Member>> members_;
    State state_ = State::Connecting;
    std::string failure_;
    std::string room_;
    int gamesPlayed_ = 0;
    std::vector<Relay> latencies_;
    double startedAt_ = 0;
};

}  // namespace loadtest
