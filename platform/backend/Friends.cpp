/*
 * Keeps the relation of two players as two rows, one from each side, and moves both together: a
 * request writes "sender" and "receiver", acceptance turns both into "confirmed", a ban writes
 * "ban" and "banned_by", and a denial deletes the pair. Each function reads the present tags,
 * refuses or answers early when they do not fit, and only then writes through Put, which replaces
 * the whole list. Because the sides mirror each other, a check can often read the caller's row
 * alone. SetFriendTags is the exception that writes one side.
 */
#include "platform/backend/Friends.h"

#include <algorithm>

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/FriendTags.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
// Compares whole tags, so asking for "ban" does not match "banned_by".
bool Has(const std::vector<std::string>& tags, const std::string& t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); }
}  // namespace

// The lambdas hold this object, so it must outlive the calls made through both tables.
void Friends::Register(HandlerTable& t, FunctionTable& fns) {
    t.Add("GetFriendsList", [this](Call& c) { return GetFriendsList(c); });
    t.Add("SetFriendTags", [this](Call& c) { return SetFriendTags(c); });
    fns.Add("SendFriendRequest", [this](FunctionCall& f) { return SendFriendRequest(f); });
    fns.Add("AcceptFriendRequest", [this](FunctionCall& f) { return AcceptFriendRequest(f); });
    fns.Add("DenyFriendRequest", [this](FunctionCall& f) { return DenyFriendRequest(f); });
    fns.Add("BanRequest", [this](FunctionCall& f) { return BanRequest(f); });
}

int Friends::Limit(const std::string& player) { return ctx_.IsVip(player) ? kLimitVip : kLimit; }

std::vector<std::string> Friends::Tags(const std::string& owner, const std::string& other) {
    auto t = ctx_.store.QueryText(sql::FriendTags, {owner, other});
    return t ? FriendTags::Split(*t) : std::vector<std::string>{};
}

// A pair without tags has no row: an empty list deletes it. Otherwise the new list replaces the
// old one, so a caller must pass along the tags it wants to keep.
void Friends::Put(const std::string& owner, const std::string& other, const std::vector<std::string>& tags) {
    if (tags.empty()) ctx_.store.Execute(sql::DeleteFriend, {owner, other});
    else ctx_.store.Execute(sql::PutFriend, {owner, other, FriendTags::Join(tags), ctx_.Now()});
}

// Reads the other player's id and refuses the caller's own id and unknown accounts, so the
// functions using it never write a row for either.
std::string Friends::Target(FunctionCall& f, const char* key) {
    std::string other = ArgText(f.param, key);
    if (other == f.call.player) throw ServiceError(ErrorCode::InvalidParams, "not with oneself");
    if (!ctx_.FindAccount(other)) throw ServiceError(ErrorCode::PlayerNotFound, "no player with that id");
    return other;
}

// Counts rows, not tags: one that carries both tags counts once. Without tagB only tagA is looked
// for.
int Friends::Count(const std::string& owner, const char* tagA, const char* tagB) {
    int n = 0;
    for (const auto& r : ctx_.store.Query(sql::FriendRowsOf, {owner})) {
        auto tags = FriendTags::Split(Store::Text(r[1]));
        if (Has(tags, tagA) || (tagB && Has(tags, tagB))) ++n;
    }
    return n;
}

Json Friends::GetFriendsList(Call& c) {
    Json list = Json::array();
    for (const auto& r : ctx_.store.Query(sql::FriendsOf, {c.player})) {
        std::string other = Store::Text(r[0]);
        Json entry{{"FriendPlayFabId", other},
                   {"TitleDisplayName", Store::Text(r[1])},
                   {"Tags", FriendTags::Split(Store::Text(r[2]))},
                   {"Profile", {{"PlayerId", other}, {"DisplayName", Store::Text(r[1])}}}};
        // The ban time is sent only while it lies ahead; a ban that has run out leaves no trace in
        // the entry.
        if (!Store::IsNull(r[3]) && Store::Real(r[3]) > ctx_.Now()) entry["Profile"]["BannedUntil"] = ServiceClock::Format(Store::Real(r[3]));
        list.push_back(std::move(entry));
    }
    return {{"Friends", std::move(list)}};
}

Json Friends::SetFriendTags(Call& c) {
    std::string other = ArgText(c.body, "FriendPlayFabId");
    const Json& tags = c.body.value("Tags", Json::array());
    if (!tags.is_array()) throw ServiceError(ErrorCode::InvalidParams, "Tags is a list");
    std::vector<std::string> wanted;
    for (const auto& t : tags) {
        if (!t.is_string() || (t != "confirmed" && t != "pin"))
            throw ServiceError(ErrorCode::NotAllowed, "a client sets only the tags confirmed and pin");
        wanted.push_back(t.get<std::string>());
    }
    // "confirmed" must be there before and after. A client can therefore neither make itself a
    // friend nor drop one here; what is left to change is "pin".
    if (!Has(Tags(c.player, other), "confirmed") || !Has(wanted, "confirmed"))
        throw ServiceError(ErrorCode::NotAllowed, "only a confirmed friend is pinned or unpinned");
    // The trip through text and back removes repeats, so "pin" sent twice is stored once.
    Put(c.player, other, FriendTags::Split(FriendTags::Join(wanted)));
    return Json::object();
}

Json Friends::SendFriendRequest(FunctionCall& f) {
    const std::string& me = f.call.player;
    std::string other = Target(f, "FriendPlayFabId");
    auto mine = Tags(me, other);
    auto theirs = Tags(other, me);
    // The caller's row is enough for both directions, since BanRequest leaves "banned_by" on the
    // banned side.
    if (Has(mine, "ban") || Has(mine, "banned_by")) throw ServiceError(ErrorCode::NotAllowed, "one of the two has banned the other");
    if (Has(mine, "confirmed") || Has(mine, "sender")) return "AlreadySent";
    // Open requests sent count like friends, requests received do not. At a limit of 100, a player
    // with 99 may send one more.
    if (Count(me, "confirmed", "sender") >= Limit(me)) throw ServiceError(ErrorCode::LimitReached, "friends and requests are at the limit");
    (void)theirs;
    Put(me, other, {"sender"});
    Put(other, me, {"receiver"});
    f.Log("Friend request from " + me + " to " + other);
    return "OK";
}

Json Friends::AcceptFriendRequest(FunctionCall& f) {
    const std::string& me = f.call.player;
    std::string other = Target(f, "FriendPlayFabId");
    if (!Has(Tags(me, other), "receiver") || !Has(Tags(other, me), "sender"))
        throw ServiceError(ErrorCode::NotAllowed, "there is no request from that player to accept");
    // Only the caller's room is checked: the sender's entry already counted as "sender" and merely
    // changes to "confirmed".
    if (Count(me, "confirmed", "sender") >= Limit(me)) throw ServiceError(ErrorCode::LimitReached, "friends and requests are at the limit");
    Put(me, other, {"confirmed"});
    Put(other, me, {"confirmed"});
    return "OK";
}

Json Friends::DenyFriendRequest(FunctionCall& f) {
    const std::string& me = f.call.player;
    // Target is not used here, as it would keep a player from removing an entry whose account no
    // longer exists. The same call ends a friendship, withdraws a request or lifts the caller's
    // ban, because it deletes the rows whatever their tags.
    std::string other = ArgText(f.param, "FriendPlayFabId");
    if (other == me) throw ServiceError(ErrorCode::InvalidParams, "not with oneself");
    // A ban placed on the caller is the other player's to lift.
    if (Has(Tags(other, me), "ban") && !Has(Tags(me, other), "ban"))
        throw ServiceError(ErrorCode::NotAllowed, "only the player who banned lifts the ban");
    ctx_.store.Execute(sql::DeleteFriend, {me, other});
    ctx_.store.Execute(sql::DeleteFriend, {other, me});
    return "OK";
}

Json Friends::BanRequest(FunctionCall& f) {
    const std::string& me = f.call.player;
    std::string other = Target(f, "PlayerPlayFabId");
    auto mine = Tags(me, other);
    if (Has(mine, "ban")) return "AlreadyBanned";
    // Bans have a count of their own and take no room from friends.
    if (Count(me, "ban") >= Limit(me)) throw ServiceError(ErrorCode::LimitReached, "bans are at the limit");
    bool bannedBy = Has(mine, "banned_by");
    // Put drops "confirmed" or "sender" here, so a ban also ends the friendship or request. If A
    // bans B, A holds "ban" and B "banned_by"; if B then bans A, both rows end with both tags.
    Put(me, other, bannedBy ? std::vector<std::string>{"ban", "banned_by"} : std::vector<std::string>{"ban"});
    bool theyBan = Has(Tags(other, me), "ban");
    Put(other, me, theyBan ? std::vector<std::string>{"ban", "banned_by"} : std::vector<std::string>{"banned_by"});
    return "OK";
}

}  // namespace backend
