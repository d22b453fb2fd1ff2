/*
 * Turns a stored account row into an Account by column position, so the order of the indexes must
 * match the order in which the query selects its columns.
 */
#include "platform/backend/Account.h"

namespace backend {

Account Account::FromRow(const StoreRow& r) {
    Account a;
    a.id = Store::Text(r.at(0));
    a.titleId = Store::Text(r.at(1));
    a.customId = Store::Text(r.at(2));
    a.email = Store::Text(r.at(3));
    a.username = Store::Text(r.at(4));
    a.passwordHash = Store::Text(r.at(5));
    a.displayName = Store::Text(r.at(6));
    a.contactEmail = Store::Text(r.at(7));
    a.created = Store::Real(r.at(8));
    a.lastLogin = Store::Real(r.at(9));
    // A null here leaves bannedUntil empty, which BannedAt reads as not banned.
    if (!Store::IsNull(r.at(10))) a.bannedUntil = Store::Real(r.at(10));
    a.banReason = Store::Text(r.at(11));
    a.deleted = Store::Int(r.at(12)) != 0;
    a.moderator = Store::Int(r.at(13)) != 0;
    a.administrator = Store::Int(r.at(14)) != 0;
    a.country = Store::Text(r.at(15));
    return a;
}

}  // namespace backend
