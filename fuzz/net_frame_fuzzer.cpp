// The networking service's frame handler under any frames from three connections: two members of
// a room and one connected client. The input is a run of steps: a byte choosing the step and the
// connection, a byte of length, then that many bytes of frame. The service never crashes and
// everything it sends decodes.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzApp.h"
#include "platform/net/Protocol.h"
#include "platform/net/ServerCore.h"

namespace {

struct CheckedOutput : net::ServerCore::Output {
    void Send(net::ConnId, std::vector<std::uint8_t> frame) override {
        try {
            (void)net::wire::Decode(frame);
        } catch (...) {
            __builtin_trap();  // the service sent a frame no client can read
        }
    }
    void Close(net::ConnId, net::DisconnectCause) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace net;
    engine::App::Scope scope(fuzz::QuietApp());
    CheckedOutput out;
    ServerOptions options;
    ServerCore core(out, nullptr, options);
    ConnId conns[3] = {core.Open(), core.Open(), core.Open()};
    core.Receive(conns[0], wire::Encode(wire::OpConnect{"Shelem1.0", "eu", "a", ""}));
    core.Receive(conns[1], wire::Encode(wire::OpConnect{"Shelem1.0", "eu", "b", ""}));
    core.Receive(conns[2], wire::Encode(wire::OpConnect{"Shelem1.0", "eu", "c", ""}));
    wire::OpCreateRoom create;
    create.name = "T";
    create.options.PlayerTtl = 1000;
    core.Receive(conns[0], wire::Encode(create));
    core.Receive(conns[1], wire::Encode(wire::OpJoinRoom{"T", {}, false}));

    double now = 0;
    std::size_t i = 0;
    while (i + 2 <= size) {
        const std::uint8_t step = data[i], length = data[i + 1];
        i += 2;
        const std::size_t n = std::min<std::size_t>(length, size - i);
        std::vector<std::uint8_t> frame(data + i, data + i + n);
        i += n;
        ConnId& conn = conns[(step & 0x3F) % 3];
        switch (step >> 6) {
            case 0:
            case 1: core.Receive(conn, frame); break;
            case 2: core.Advance(now += length / 10.0); break;
            default:
                core.Lost(conn, DisconnectCause::ClientTimeout);
                conn = core.Open();
                break;
        }
    }
    return 0;
}
