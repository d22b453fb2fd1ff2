/*
 * Puts the session's identity into a client frame: the first byte picks out the few messages that
 * carry one, and those are decoded, altered and encoded back into the caller's buffer.
 */
#include "platform/net/SessionBinding.h"

#include <variant>

#include "platform/net/ByteReader.h"
#include "platform/net/Protocol.h"

namespace net {

namespace {
template <class T, class V, std::size_t I = 0>
constexpr std::size_t IndexOf() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, V>, T>) return I;
    else return IndexOf<T, V, I + 1>();
}
// The kind byte is the message's position in wire::Message, so reordering that variant changes
// which frames are caught here.
template <class T>
constexpr std::uint8_t Kind = static_cast<std::uint8_t>(IndexOf<T, wire::Message>());
}  // namespace

bool SessionBinding::Bind(std::vector<std::uint8_t>& frame, const std::string& player, const std::string& property) {
    if (frame.empty()) return false;
    const std::uint8_t kind = frame[0];
    // Only these kinds say who the sender is; the rest pass untouched (and undecoded).
    if (kind != Kind<wire::OpConnect> && kind != Kind<wire::OpCreateRoom> && kind != Kind<wire::OpJoinRoom> &&
        kind != Kind<wire::OpSetPlayerProps>)
        return true;
    wire::Message m;
    try {
        m = wire::Decode(frame);
    } catch (const DecodeError&) {
        return false;
    }
    const Value id(player);
    // Assignment replaces a value the client sent or adds a missing one; a property change is
    // erased instead, and the other changes still pass.
    if (auto* op = std::get_if<wire::OpConnect>(&m)) op->userId = player;
    else if (auto* op = std::get_if<wire::OpCreateRoom>(&m)) op->playerProps[property] = id;
    else if (auto* op = std::get_if<wire::OpJoinRoom>(&m)) op->playerProps[property] = id;
    else if (auto* op = std::get_if<wire::OpSetPlayerProps>(&m)) op->changes.erase(property);
    frame = wire::Encode(m);
    return true;
}

}  // namespace net
