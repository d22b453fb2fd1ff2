/*
 * Answers questions about players from the account logic, the service context and direct SQL,
 * keeping no copy of its own. A missing player or row is an ordinary answer here: nullopt, false
 * or an empty result. Rows are read by column position, so the column order of the statements in
 * Sql.h must match the indexes used here.
 */
#include "platform/backend/StoreDirectory.h"

#include "platform/backend/Accounts.h"
#include "platform/backend/FriendTags.h"
#include "platform/backend/Sql.h"

namespace backend {

std::optional<Directory::Session> StoreDirectory::VerifyToken(const std::string& token) {
    double expires = 0;
    // The expiry comes back through the pointer and is used only when the token named a player.
    auto player = accounts_.TryPlayerOfToken(token, &expires);
    if (!player) return std::nullopt;
    return Session{*player, expires};
}

std::optional<std::string> StoreDirectory::DisplayName(const std::string& playerId) {
    auto a = ctx_.FindAccount(playerId);
    if (!a) return std::nullopt;
    return a->displayName;
}

bool StoreDirectory::HasBanned(const std::string& who, const std::string& whom) {
    // The order matters: this reads the tags `who` keeps on `whom`, not the other way round.
    auto tags = ctx_.store.QueryText(sql::FriendTags, {who, whom});
    return tags && FriendTags::Has(*tags, "ban");
}

std::vector<std::string> StoreDirectory::ConfirmedFriends(const std::string& playerId) {
    std::vector<std::string> out;
    for (const auto& r : ctx_.store.Query(sql::FriendRowsOf, {playerId}))
        if (FriendTags::Has(Store::Text(r[1]), "confirmed")) out.push_back(Store::Text(r[0]));
    return out;
}

bool StoreDirectory::AreFriends(const std::string& a, const std::string& b) {
    // Looks only at a's row for b; the reverse row is not consulted.
    auto tags = ctx_.store.QueryText(sql::FriendTags, {a, b});
    return tags && FriendTags::Has(*tags, "confirmed");
}

bool StoreDirectory::IsChatMuted(const std::string& playerId) {
    // A mute is an item of class "Mute", looked up against the service's current time, and any
    // matching row is enough.
    return ctx_.store.QueryOne(sql::ActiveItemOfClass, {playerId, std::string("Mute"), ctx_.Now()}).has_value();
}

std::optional<Directory::Membership> StoreDirectory::GroupOf(const std::string& playerId) {
    auto rows = ctx_.store.Query(sql::MembershipsOf, {playerId});
    // With several memberships, the first row stands for the player's group.
    if (rows.empty()) return std::nullopt;
    return Membership{Store::Text(rows[0][0]), Store::Text(rows[0][1]), Store::Text(rows[0][2])};
}

std::string StoreDirectory::RoleIn(const std::string& groupId, const std::string& playerId) {
    // An empty role also covers a player who has no member row in the group.
    return ctx_.store.QueryText(sql::MemberRole, {groupId, playerId}).value_or("");
}

bool StoreDirectory::IsModerator(const std::string& playerId) {
    auto a = ctx_.FindAccount(playerId);
    // Administrators pass as moderators, but IsAdministrator does not accept a plain moderator.
    return a && (a->moderator || a->administrator);
}

bool StoreDirectory::IsAdministrator(const std::string& playerId) {
    auto a = ctx_.FindAccount(playerId);
    return a && a->administrator;
}

}  // namespace backend
