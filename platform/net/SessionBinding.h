#pragma once
// A connection signed in with a backend session speaks as the session's player: its user id on
// connecting and its player-id property on entering a room are the session's, and that property
// is not its to change later, whatever the client puts in its frames.
#include <cstdint>
#include <string>
#include <vector>

namespace net {

struct SessionBinding {
    // Rewrites one client-to-service frame in place; false when the frame is malformed.
    static bool Bind(std::vector<std::uint8_t>& frame, const std::string& player, const std::string& playerIdProperty);
};

}  // namespace net
