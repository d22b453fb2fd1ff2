#pragma once
// The byte form of a frame on a service socket: a 4-byte big-endian body length, a kind byte,
// then the body. The length is checked against a bound before anything is read into memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/DisconnectCause.h"

namespace net {

enum class FrameKind : std::uint8_t {
    Net = 0,      // a networking-service message (wire::Encode)
    Goodbye = 1,  // the server ends the connection; the body is the cause
    Ping = 2,     // keeps an idle link alive; no body
    Backend = 3,  // game-backend traffic
    Chat = 4,     // chat-service traffic
    SignIn = 5,   // a networking connection's backend session token, before its first message
};

class SocketFrame {
public:
    static constexpr std::size_t kHeaderSize = 5;
    static constexpr std::size_t kDefaultMaxBody = 1 << 20;
    using Header = std::array<std::uint8_t, kHeaderSize>;

    static Header MakeHeader(FrameKind kind, std::size_t bodySize);
    static std::uint32_t BodySize(const Header& h);
    // Nothing for a kind byte this build does not know.
    static std::optional<FrameKind> KindOf(const Header& h);
    // Header and body in one buffer.
    static std::vector<std::uint8_t> Make(FrameKind kind, const std::vector<std::uint8_t>& body);

    static std::vector<std::uint8_t> GoodbyeBody(DisconnectCause cause);
    // An unknown cause reads as ServerDisconnect.
    static DisconnectCause GoodbyeCause(const std::vector<std::uint8_t>& body);
};

}  // namespace net
