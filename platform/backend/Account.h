#pragma once
#include <optional>
#include <string>

#include "platform/backend/Store.h"

namespace backend {

// One row of the accounts table.
struct Account {
    std::string id;       // the player id: 16 upper-case hex characters
    std::string titleId;  // the title-player entity id, also 16 hex characters
    std::string customId, email, username, passwordHash, displayName, contactEmail;
    double created = 0;
    double lastLogin = 0;
    std::optional<double> bannedUntil;
    std::string banReason;
    bool deleted = false;
    bool moderator = false;
    bool administrator = false;
    std::string country;

    // From a row of the columns in sql::AccountColumns order.
    static Account FromRow(const StoreRow& row);
    bool BannedAt(double now) const { return bannedUntil && *bannedUntil > now; }
};

}  // namespace backend
