// Friends, requests, bans and pins: the backend's friend list of tags per other player, two
// indexes of the last fetch for quick questions, and changes through the backend's functions.
#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "platform/engine/Log.h"
#include "core/presentation/Localization.h"
#include "social/RizaDuzi.h"

namespace {

using engine::Debug;
using Json = nlohmann::json;
using Tags = std::vector<std::string>;

bool Has(const Tags& tags, const char* tag) { return std::find(tags.begin(), tags.end(), tag) != tags.end(); }

// Returns a pointer into the index itself, not a copy, so it must not be kept past the next
// GetFriends answer, which clears both indexes. Null means the last fetch had no such player, and
// the three checks below read that as "no".
const Tags* TagsOf(const std::map<std::string, Tags>& index, const std::string& key) {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &it->second;
}

bool Confirmed(const Tags* t) { return t && Has(*t, "confirmed"); }
bool Banned(const Tags* t) { return t && Has(*t, "ban"); }
// Unlike Banned, this also counts "banned_by", so it is true when either tag is on the entry, not
// just this player's own ban.
bool Beef(const Tags* t) { return t && (Has(*t, "ban") || Has(*t, "banned_by")); }

// A key that is missing or holds something other than text reads as empty instead of throwing, so
// callers need only one test for a usable value.
std::string Field(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The entry's tags; none when the list is absent or not a list of texts.
std::optional<Tags> EntryTags(const Json& entry) {
    auto it = entry.find("Tags");
    if (it == entry.end() || !it->is_array()) return std::nullopt;
    Tags tags;
    // Elements that are not text are skipped. An empty list still gives an empty set of tags
    // rather than none, and GetFriends depends on that difference: only an entry with no list at
    // all is dropped.
    for (const auto& t : *it)
        if (t.is_string()) tags.push_back(t.get<std::string>());
    return tags;
}

// A function's answer without a script error.
bool FunctionSucceeded(const Json& answer) {
    // A script error arrives inside an ordinary answer, not through the error callback, so the
    // answer handlers must ask here before changing any state. An "Error" key that is present but
    // null counts as success.
    auto it = answer.find("Error");
    return it == answer.end() || it->is_null();
}

social::RizaDuzi* Hub() { return social::RizaDuzi::Instance(); }

}  // namespace

// The same number caps two separate counts: friends plus requests in FriendPlusRequestCount, and
// bans in BanCount.
int PlayFabGateway::FriendLimit() const { return VipStatus() ? 400 : 100; }

// Answers from the name index, which leaves out players without a display name; for them only the
// questions by id can be true.
bool PlayFabGateway::IsThisMyFriendByName(const std::string& name) const { return Confirmed(TagsOf(FriendsName, name)); }
bool PlayFabGateway::IsThisFriendPinned(const std::string& id) const {
    const Tags* t = TagsOf(FriendsID, id);
    // A "pin" tag counts only on a confirmed friend, so a leftover pin on a request or a ban reads
    // as not pinned.
    return Confirmed(t) && Has(*t, "pin");
}
bool PlayFabGateway::HateThisPlayerById(const std::string& id) const { return Banned(TagsOf(FriendsID, id)); }
bool PlayFabGateway::HateThisPlayerByName(const std::string& name) const { return Banned(TagsOf(FriendsName, name)); }
bool PlayFabGateway::BeefWithThisPlayerByName(const std::string& name) const { return Beef(TagsOf(FriendsName, name)); }

// Replaces the list, both indexes and both counts from one answer. If the request fails, they keep
// their earlier values and the callback is not run.
void PlayFabGateway::GetFriends(std::function<void(const std::vector<Json>&)> callback) {
    Send(
        "GetFriendsList",
        Json{{"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowBannedUntil", true}, {"ShowTags", true}}}},
        [this, callback = std::move(callback)](const Json& r) {
            std::vector<Json> list;
            if (auto it = r.find("Friends"); it != r.end() && it->is_array())
                for (const auto& e : *it)
                    if (e.is_object()) list.push_back(e);
            Debug::Log("Fetched " + std::to_string(list.size()) + " friends");
            // Friends keeps each object the service sent, including the ones the loop below leaves
            // out of the indexes for want of an id or tags.
            Friends = list;
            FriendsName.clear();
            FriendsID.clear();
            FriendPlusRequestCount = 0;
            BanCount = 0;
            for (const auto& entry : list) {
                const std::string id = Field(entry, "FriendPlayFabId");
                if (id.empty()) continue;
                const std::string name = Field(entry, "TitleDisplayName");
                auto tags = EntryTags(entry);
                if (!tags) {
                    // A dead entry; dropped once, so a service that keeps it cannot loop the fetch.
                    if (DroppedFriendEntries.insert(id).second) RemoveFriendBan(id);
                    continue;
                }
                // An entry with both tags counts once. For example, two confirmed friends and one
                // "sender" entry give 3, the figure held against FriendLimit.
                if (Has(*tags, "confirmed") || Has(*tags, "sender")) ++FriendPlusRequestCount;
                if (Has(*tags, "ban")) ++BanCount;
                // A player who never chose a display name is still a real entry: indexed by id.
                if (!name.empty()) FriendsName[name] = *tags;
                // The tags are moved here, so this must come after the copy into FriendsName; the
                // other way round the name index would receive an emptied list.
                FriendsID[id] = std::move(*tags);
            }
            // Runs after the indexes and counts are rebuilt, so the callback can already ask the
            // questions by id or name.
            if (callback) callback(list);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::FirstFriendRetrivalCallback(const std::vector<Json>& friends) {
    std::vector<std::string> ids;
    // Requests, bans and entries without tags are passed over; the hub receives confirmed friends
    // only.
    for (const auto& entry : friends)
        if (auto tags = EntryTags(entry); tags && Has(*tags, "confirmed")) ids.push_back(Field(entry, "FriendPlayFabId"));
    if (auto* hub = Hub()) hub->AddFriends(ids);
}

void PlayFabGateway::SendFriendRequest(const std::string& friend_id, const std::string& friend_name) {
    if (friend_id.empty()) return;
    // Counts from the last fetch decide here, before anything is sent. Without VIP, a count of 99
    // passes and 100 is refused.
    if (FriendPlusRequestCount >= FriendLimit()) {
        ShowMessage.Raise(Words().Translate(VipStatus() ? "MaximumFriendsVIP" : "MaximumFriendsFree"), false);
        return;
    }
    if (HateThisPlayerById(friend_id)) {
        ShowMessage.Raise(Words().Translate("PlayerAlreadyBanned"), false);
        return;
    }
    Debug::Log("Friend request from " + PlayFabID + " to " + friend_name + " " + friend_id);
    ServerFunctions::SendFriendRequest args{friend_id, NickName,
                                            Words().CurrentLanguage == Language::Farsi ? "Farsi" : "English"};
    ExecuteFunction(
        args,
        [this, friend_id](const Json& r) {
            if (auto* hub = Hub()) hub->SendFriendNotification(friend_id);
            // Shown as sent only when the service took the request.
            if (LogFunctionResult(r)) ShowMessage.Raise(Text(TranslateKey::FriendRequestSend), true);
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Can't send friend request"); });
}

void PlayFabGateway::AcceptFriendRequest(const std::string& friend_id) {
    Debug::Log("Friend accept by " + PlayFabID + " of " + friend_id);
    if (FriendPlusRequestCount >= FriendLimit()) {
        ShowMessage.Raise(Words().Translate(VipStatus() ? "MaximumFriendsVIP" : "MaximumFriendsFree"), false);
        return;
    }
    ExecuteFunction(
        ServerFunctions::AcceptFriendRequest{friend_id},
        [friend_id](const Json& r) {
            // The hub learns of the new friend only when the script reported no error; the result
            // is logged in both cases.
            if (FunctionSucceeded(r))
                if (auto* hub = Hub()) {
                    hub->SendFriendNotification(friend_id);
                    hub->RefreshFriends.Raise();
                    hub->AddFriend(friend_id);
                }
            LogFunctionResult(r);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::RemoveFriendBan(const std::string& friend_id) {
    Debug::Log("Friend removal by " + PlayFabID + " of " + friend_id);
    ExecuteFunction(
        ServerFunctions::DenyFriendRequest{friend_id},
        [this, friend_id](const Json& r) {
            if (FunctionSucceeded(r)) {
                if (auto* hub = Hub()) hub->RemoveFriend(friend_id);
                // The refetch brings the indexes and counts in line with the removal. GetFriends
                // can itself call this method for a dead entry, and DroppedFriendEntries is what
                // ends that cycle.
                GetFriends(nullptr);
            }
            LogFunctionResult(r);
            if (auto* hub = Hub()) hub->SendFriendNotification(friend_id);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::SendBanRequest(const std::string& player_id) {
    Debug::Log("Ban by " + PlayFabID + " of " + player_id);
    if (BanCount >= FriendLimit()) {
        ShowMessage.Raise(Words().Translate(VipStatus() ? "MaximumBanVIP" : "MaximumBanFree"), false);
        return;
    }
    // Only this player's own "ban" stops the request; a "banned_by" tag does not, so a player can
    // still ban someone who banned them first.
    if (HateThisPlayerById(player_id)) {
        ShowMessage.Raise(Words().Translate("PlayerAlreadyBanned"), false);
        return;
    }
    ExecuteFunction(
        ServerFunctions::BanRequest{player_id},
        [this, player_id](const Json& r) {
            if (FunctionSucceeded(r)) {
                if (auto* hub = Hub()) hub->SendFriendNotification(player_id);
                GetFriends(nullptr);
            }
            LogFunctionResult(r);
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Can't send ban request"); });
}

void PlayFabGateway::PinFriend(const std::string& friend_id, bool pin) {
    // Only the "pin" tag changes; the rest of the entry's tags stay as the service holds them.
    const Tags* known = TagsOf(FriendsID, friend_id);
    // Without known tags there is no list to build on, and sending "pin" alone would lose the
    // others.
    if (!known) {
        Debug::LogWarning("Pin of a player not in the friend list: " + friend_id);
        return;
    }
    Tags tags;
    // Dropping any old "pin" before adding one keeps it single: {"confirmed", "pin"} stays the
    // same when pinned again and becomes {"confirmed"} when unpinned.
    for (const auto& t : *known)
        if (t != "pin") tags.push_back(t);
    if (pin) tags.push_back("pin");
    Send(
        "SetFriendTags", Json{{"FriendPlayFabId", friend_id}, {"Tags", tags}},
        [this, friend_id, pin](const Json&) {
            Debug::Log("Pinned " + friend_id);
            ShowMessage.Raise(Words().Translate(pin ? "FriendIsPinned" : "FriendIsUnPinned"), true);
            GetFriends(nullptr);
            PinFriendCallback.Raise();
        },
        [this](const backend::Error& e) { SilentError(e); });
}
