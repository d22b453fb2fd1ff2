// Writes the seed inputs of the net_frame fuzzer into a folder: short runs of valid frames from the
// three connections (a room's master, a member and a client outside the room), in the fuzzer's
// step format. The checked-in corpus/net_frame was made by it:
//   fuzz_net_frame_seeds fuzz/corpus/net_frame
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/net/Protocol.h"

namespace {

using namespace net;
using Bytes = std::vector<std::uint8_t>;

// One step: frame `m` received from connection `conn` (0 master, 1 member, 2 outside).
void Receive(Bytes& out, int conn, const wire::Message& m) {
    const Bytes frame = wire::Encode(m);
    if (frame.size() > 255) {
        std::fprintf(stderr, "a seed frame of %zu bytes does not fit a step\n", frame.size());
        std::exit(1);
    }
    out.push_back(static_cast<std::uint8_t>(conn));
    out.push_back(static_cast<std::uint8_t>(frame.size()));
    out.insert(out.end(), frame.begin(), frame.end());
}
// The service's clock moves on by tenths / 10 seconds; the step swallows as many bytes after it.
void Advance(Bytes& out, std::uint8_t tenths) {
    out.push_back(0x80);
    out.push_back(tenths);
    out.insert(out.end(), tenths, 0);
}
// The connection drops and a fresh one takes its place.
void Lose(Bytes& out, int conn) {
    out.push_back(static_cast<std::uint8_t>(0xC0 | conn));
    out.push_back(0);
}

wire::OpRpc Rpc(std::string name, wire::Target target, std::vector<Value> args, std::int32_t actor = 0) {
    wire::OpRpc rpc;
    rpc.name = std::move(name);
    rpc.target = target;
    rpc.targetActor = actor;
    rpc.args = std::move(args);
    return rpc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, Bytes>> seeds;
    auto add = [&](const std::string& name, auto fill) {
        Bytes b;
        fill(b);
        seeds.emplace_back(name, std::move(b));
    };

    add("calls", [](Bytes& b) {
        Receive(b, 1, Rpc("OnCardReceived", wire::Target::AllViaServer,
                          {Value(std::uint8_t(12)), Value(std::uint8_t(1)), Value(false)}));
        Receive(b, 0, Rpc("BroadCastGameData", wire::Target::All, {Value(Bytes(40, 7))}));
        Receive(b, 1, Rpc("RequestDataFromMaster", wire::Target::MasterClient, {Value("b")}));
        Receive(b, 0, Rpc("KickPlayerRPC", wire::Target::Actor, {Value("ID1")}, 2));
    });
    add("properties", [](Bytes& b) {
        Receive(b, 0, wire::OpSetRoomProps{{{"TO", std::uint8_t(2)}, {"SC", std::uint8_t(1)}, {"OT", true}}});
        Receive(b, 1, wire::OpSetPlayerProps{2, {{"Position", 1}, {"PL", 10}}});
        Receive(b, 1, wire::OpSetPlayerProps{1, {{"Position", 3}}});  // another's seat: refused
        Receive(b, 0, wire::OpSetRoomOptions{false, true, 4});
        Receive(b, 1, wire::OpSetNick{"bb"});
    });
    add("master", [](Bytes& b) {
        Receive(b, 1, wire::OpSetMaster{2});  // not the master: refused
        Receive(b, 0, wire::OpSetMaster{2});
        Receive(b, 1, wire::OpLoadScene{"Shelem"});
        Receive(b, 0, wire::OpSetMaster{1});
    });
    add("join", [](Bytes& b) {
        Receive(b, 2, wire::OpJoinLobby{});
        Receive(b, 2, wire::OpJoinRoom{"T", {{"Position", 2}}, false});
        Receive(b, 2, Rpc("UpdateGiveUpRPC", wire::Target::All, {Value(std::int32_t(2)), Value(true)}));
        Receive(b, 2, wire::OpLeaveRoom{false});
        Receive(b, 2, wire::OpCreateRoom{"U", {.MaxPlayers = 4, .PlayerTtl = 500}, {}, true});
    });
    add("rejoin", [](Bytes& b) {
        Receive(b, 1, wire::OpLeaveRoom{true});
        Advance(b, 3);
        Lose(b, 0);
        Receive(b, 0, wire::OpConnect{"Shelem1.0", "eu", "a", ""});
        Receive(b, 0, wire::OpJoinRoom{"T", {}, true});
        Advance(b, 50);
        Receive(b, 0, Rpc("RequestPauseRPC", wire::Target::All, {Value(true), Value(1.5f), Value(false)}));
    });

    for (const auto& [name, bytes] : seeds) {
        const std::string path = std::string(argv[1]) + "/" + name;
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
