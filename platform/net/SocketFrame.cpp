/*
 * Builds and reads the five header bytes and the one-byte goodbye body by plain shifts and range
 * checks, keeping no state between calls.
 */
#include "platform/net/SocketFrame.h"

#include <algorithm>

namespace net {

SocketFrame::Header SocketFrame::MakeHeader(FrameKind kind, std::size_t bodySize) {
    // The length field holds 32 bits, so a larger size would be cut. A body of 300 bytes gives 0,
    // 0, 1, 44.
    const auto n = static_cast<std::uint32_t>(bodySize);
    return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(kind)};
}

std::uint32_t SocketFrame::BodySize(const Header& h) {
    return (std::uint32_t(h[0]) << 24) | (std::uint32_t(h[1]) << 16) | (std::uint32_t(h[2]) << 8) | std::uint32_t(h[3]);
}

std::optional<FrameKind> SocketFrame::KindOf(const Header& h) {
    // SignIn is the highest kind known here; a kind added after it must move this bound or it is
    // refused.
    if (h[4] > static_cast<std::uint8_t>(FrameKind::SignIn)) return std::nullopt;
    return static_cast<FrameKind>(h[4]);
}

std::vector<std::uint8_t> SocketFrame::Make(FrameKind kind, const std::vector<std::uint8_t>& body) {
    const Header h = MakeHeader(kind, body.size());
    std::vector<std::uint8_t> out(kHeaderSize + body.size());
    std::copy(h.begin(), h.end(), out.begin());
    std::copy(body.begin(), body.end(), out.begin() + kHeaderSize);
    return out;
}

std::vector<std::uint8_t> SocketFrame::GoodbyeBody(DisconnectCause cause) { return {static_cast<std::uint8_t>(cause)}; }

DisconnectCause SocketFrame::GoodbyeCause(const std::vector<std::uint8_t>& body) {
    // The range check comes before the cast, and an empty or longer body takes the same fallback.
    if (body.size() != 1 || body[0] > static_cast<std::uint8_t>(DisconnectCause::MaxUsersReached))
        return DisconnectCause::ServerDisconnect;
    return static_cast<DisconnectCause>(body[0]);
}

}  // namespace net
