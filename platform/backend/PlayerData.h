#pragma once
// Player data (user data with public or private permission and a version per player), title data
// and the service's time. Keys the service owns are refused to client writes.
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/PlayerRecords.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class PlayerData {
public:
    explicit PlayerData(ServiceContext& ctx) : ctx_(ctx), records_(ctx) {}
    void Register(HandlerTable& table);

    // Only the service writes these: VIP, tiers, prizes, marks set by operators and functions.
    static bool IsServerOwned(const std::string& key);
    // Server-owned keys a client may still remove (it only gives up a prize).
    static bool ClientMayRemove(const std::string& key);

private:
    Json UpdateUserData(Call& c);
    Json GetUserData(Call& c);

    ServiceContext& ctx_;
    PlayerRecords records_;
};

}  // namespace backend
