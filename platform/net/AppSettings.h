#pragma once
#include <string>

namespace net {

// What a client connects with. Rooms and lobbies are kept apart per app version and region.
struct AppSettings {
    std::string AppVersion;
    std::string FixedRegion;
    std::string UserId;  // empty: the service assigns one, kept for the client's reconnections
};

}  // namespace net
