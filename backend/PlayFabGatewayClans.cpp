// Clans on backend groups: the own membership, every clan request, the clan object
// "GroupMetaData", and the notices to the other clients through the chat hub. Who may do what is
// the service's group roles; the gateway only picks the move a screen asked for.
#include "backend/PlayFabGateway.h"
#include <algorithm>

#include "backend/TextFormat.h"
#include "core/constants/Costs.h"
#include "core/constants/Levels.h"
#include "core/presentation/Localization.h"
#include "platform/backend/ErrorCode.h"
#include "platform/engine/Log.h"
#include "social/RizaDuzi.h"

namespace {

using engine::Debug;
using Json = nlohmann::json;

// The result can be null, so each use in this file checks it first; clan requests work without the
// chat hub, just without the notices.
social::RizaDuzi* Hub() { return social::RizaDuzi::Instance(); }

// Empty unless the key holds a string. The unnamed namespace keeps it local to this file, so a
// helper of the same name elsewhere doesn't clash.
std::string Field(const Json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An integer field, also when it came as decimal text; none when absent or unreadable.
std::optional<int> IntField(const Json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int>();
    // A fractional number loses its fraction: 5.9 reads as 5.
    if (it->is_number()) return static_cast<int>(it->get<double>());
    if (it->is_string()) {
        // `stoi` throws on text that starts with no number and on values outside int; both count
        // as unreadable instead of ending the caller's handler.
        try {
            std::size_t used = 0;
            int v = std::stoi(it->get<std::string>(), &used);
            // The whole text must be used: "12" gives 12, but for "12abc" `stoi` stops after 2 of
            // 5 characters and the result is none.
            if (used == it->get<std::string>().size()) return v;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// The stored "GetObjects" answer's "GroupMetaData" object, or an empty object.
Json MetaData(const Json& answer) {
    // Walks Objects, GroupMetaData and DataObject, checking each level because `value` throws on a
    // non-object. A clan without stored data ends as {}, from which Field and IntField read
    // "missing".
    const Json objects = answer.is_object() ? answer.value("Objects", Json::object()) : Json::object();
    const Json entry = objects.is_object() ? objects.value("GroupMetaData", Json::object()) : Json::object();
    const Json data = entry.is_object() ? entry.value("DataObject", Json::object()) : Json::object();
    return data.is_object() ? data : Json::object();
}

// Builds the Id and Type pair by which the service addresses both clans and players.
Json Key(const std::string& id, const std::string& type) { return Json{{"Id", id}, {"Type", type}}; }

// Sends a short notice of the form "digit:id", dropped when there is no hub. Here "0:" carries a
// clan whose members changed, "1:" a clan that was applied to and "2:" the entity id of an
// accepted player.
void Communicate(const std::string& text) {
    if (auto* hub = Hub()) hub->SendCommunicationMessage(text);
}

}  // namespace

// The three role checks compare the role id from the service. With an empty Role, as after
// ResetMembership, all three are false.
bool PlayFabGateway::IsAdmin() const { return Role == "admins"; }
bool PlayFabGateway::IsOfficer() const { return Role == "officers"; }
bool PlayFabGateway::IsMember() const { return Role == "members"; }
// Without a clan the answer is false, even for an empty id.
bool PlayFabGateway::IsThisMyGroup(const std::string& group_id) const {
    return MyGroupEntity && MyGroupEntity->Id == group_id;
}
// Clears the four membership fields together so that no role or member list outlives its clan.
// ClanMembers becomes "not listed", which differs from an empty list; AppliedGroups is left to the
// callers.
void PlayFabGateway::ResetMembership() {
    MyGroup.clear();
    Role.clear();
    MyGroupEntity.reset();
    ClanMembers.reset();
}

// Gives a JSON null when there is no clan.
PlayFabGateway::Json PlayFabGateway::MyGroupKey() const {
    return MyGroupEntity ? Key(MyGroupEntity->Id, MyGroupEntity->Type) : Json();
}

// Joins the parts with colons: type '2' for player "AB", level 7, name "Ann" and text "Bob" gives
// "2:AB:7:Ann:Bob". The types used here are 1 accepted, 2 kicked, 3 left, 4 promoted, 5 demoted, 6
// leadership passed on and 7 clan created.
void PlayFabGateway::SendAnnouncement(char type, const std::string& player_id, int level, const std::string& name,
                                      const std::string& text) {
    if (auto* hub = Hub())
        hub->SendGroupMessage(std::string(1, type) + ":" + player_id + ":" + std::to_string(level) + ":" + name + ":" +
                              text);
}

// Replaces the whole membership by what the answer says; an answer without Groups therefore means
// no clan.
void PlayFabGateway::ApplyMemberships(const Json& r) {
    const std::string oldId = GetMyGroupId();
    // Taken out before ResetMembership would clear it, so that it can be put back if the clan
    // turns out to be the same.
    auto members = std::move(ClanMembers);
    ResetMembership();
    // Each entry overwrites the one before, so with several groups the last one counts.
    if (auto it = r.find("Groups"); it != r.end() && it->is_array())
        for (const auto& g : *it) {
            const Json group = g.value("Group", Json::object());
            MyGroupEntity = EntityKey{Field(group, "Id"), Field(group, "Type")};
            MyGroup = Field(g, "GroupName");
            const Json roles = g.value("Roles", Json::array());
            Role = roles.is_array() && !roles.empty() ? Field(roles.front(), "RoleId") : std::string();
        }
    // The member list of the last listing stays while the clan does.
    if (MyGroupEntity && MyGroupEntity->Id == oldId) ClanMembers = std::move(members);
}

// Updates the membership quietly, without raising MyMembershipCallback; RefreshMyMembership is the
// variant that tells the listeners. The empty body asks for the player's own groups.
void PlayFabGateway::ListMyMembership() {
    if (!Ready) return;
    Send(
        "ListMembership", Json::object(),
        [this](const Json& r) {
            ApplyMemberships(r);
            Debug::Log(MyGroup.empty() ? std::string("Got my memberships [No Group]") : "Got my memberships " + MyGroup);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::RefreshMyMembership() {
    if (!Ready) return;
    Send(
        "ListMembership", Json::object(),
        [this](const Json& r) {
            // Read when the answer arrives, not when the request is sent, so the event compares
            // the new state with the one it really replaces.
            const std::string oldName = MyGroup;
            // Remembers the clan that may be gone after ApplyMemberships. A player who was in clan
            // A and is now in none raises ("A", "", id of A), so listeners still learn which clan
            // it was.
            std::string groupId = MyGroupEntity ? MyGroupEntity->Id : std::string();
            ApplyMemberships(r);
            if (MyGroupEntity) groupId = MyGroupEntity->Id;
            Debug::Log("Membership " + oldName + " -> " + MyGroup);
            MyMembershipCallback.Raise(oldName, MyGroup, groupId);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::ListMembership(const std::string& player_id, ListMembershipsFunc* callback) {
    // Wraps the event in a function for the other overload; a null pointer becomes an empty
    // function. The pointer itself is captured, so the event object must outlive the request.
    ListMembership(player_id, MembershipAnswer(callback ? [callback](const std::string& p, const EntityKey& g,
                                                                     const std::string& n, const std::string& r) {
        callback->Raise(p, g, n, r);
    } : MembershipAnswer()));
}

void PlayFabGateway::ListMembership(const std::string& player_id, MembershipAnswer callback) {
    if (player_id.empty()) return;
    Send(
        "ListMembership", Json{{"Entity", Key(player_id, "title_player_account")}},
        [player_id, callback](const Json& r) {
            const Json groups = r.value("Groups", Json::array());
            Debug::Log("Successfully got memberships " + std::to_string(groups.size()));
            // With more than one group the answer is ambiguous, so it is logged and the callback
            // isn't called.
            if (groups.size() > 1) {
                Debug::LogError("More than 2 Memberships " + std::to_string(groups.size()));
                return;
            }
            if (!callback) return;
            // Being in no clan is a valid answer: the callback gets an empty key, name and role.
            if (groups.empty()) {
                callback(player_id, EntityKey{}, std::string(), std::string());
                return;
            }
            const Json& g = groups.front();
            const Json group = g.value("Group", Json::object());
            const Json roles = g.value("Roles", Json::array());
            callback(player_id, EntityKey{Field(group, "Id"), Field(group, "Type")}, Field(g, "GroupName"),
                     roles.is_array() && !roles.empty() ? Field(roles.back(), "RoleId") : std::string());
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// Checks the level first, then chains the requests: group, officer role, metadata, announcement.
// SuccessCallback runs once the group exists and doesn't wait for the later steps.
void PlayFabGateway::CreateGroup(const std::string& name, const std::string& description, int minimum_level,
                                 std::function<void()> SuccessCallback) {
    if (GetMaxLevel() < Levels::CreateClan) {
        ShowMessage.Raise(
            TextFormat::Format(Words().Translate("YoungForCreatingClan"), {std::to_string(Levels::CreateClan)}), false);
        return;
    }
    Debug::Log("Creating group " + name);
    Send(
        "CreateGroup", Json{{"GroupName", name}},
        [this, description, minimum_level, SuccessCallback = std::move(SuccessCallback)](const Json& r) {
            const Json group = r.value("Group", Json::object());
            Debug::Log("Created group " + r.dump());
            // The membership is filled from the answer right away, without another listing,
            // because MyGroupKey and GetMyGroupId below depend on it.
            MyGroupEntity = EntityKey{Field(group, "Id"), Field(group, "Type")};
            MyGroup = Field(r, "GroupName");
            Role = Field(r, "AdminRoleId");
            // The channel is set up before the later steps, the last of which announces the new
            // clan through the hub.
            if (auto* hub = Hub()) hub->CreateChannel(MyGroupEntity->Id);
            const Json key = MyGroupKey();
            // ChangeRole moves members to and from "officers", so the role has to be created with
            // each clan. The captured key ties role and metadata to this clan even if the
            // membership changes in between.
            Send(
                "CreateRole", Json{{"Group", key}, {"RoleId", "officers"}, {"RoleName", "Officer"}},
                [this, key, description, minimum_level](const Json&) {
                    Debug::Log("Successfully created Roles");
                    // The metadata is written after the role exists, and the announcement waits
                    // for the write, so it isn't sent for a clan whose setup broke off.
                    StoreGroupMetadata(key, description, minimum_level, [this](const Json& stored) {
                        Debug::Log("Successfully Set Objets " + stored.value("ProfileVersion", Json(0)).dump());
                        SendAnnouncement('7', PlayFabID, GetLevel(), NickName, MyGroup);
                    });
                },
                [this](const backend::Error& e) { OnOperationFailed(e); });
            if (SuccessCallback) SuccessCallback();
            // The service charged the creation with the group; the balance is the service's and
            // the wallet view only shows the charge with its sound.
            const int price = IntField(r, "Price").value_or(Costs::ClanCreate);
            // The total comes from the answer and nothing is subtracted here. Price, or
            // Costs::ClanCreate when it is absent, just goes to the event; subtracting it as well
            // would charge the view twice.
            if (auto balance = IntField(r, "Balance")) Data.Coin = *balance;
            ClanCreationCallback.Raise(price, true);
            ShowMessage.Raise(Words().Translate("ClanCreated"), true);
        },
        [this](const backend::Error& e) {
            // A clan name already in use gets its own text; other errors take the common path.
            if (e.code == 1368) ShowMessage.Raise(Text(TranslateKey::ErrorNicknameTaken), false);
            else OnOperationFailed(e);
        });
}

void PlayFabGateway::StoreGroupMetadata(const Json& group, const std::string& description, int minimum_level,
                                        Result onStored) {
    // The object is stored whole, so each write needs both description and level. Badge and Size
    // are written as 0 every time.
    Json object{{"Description", description}, {"MinimumLevel", minimum_level}, {"Badge", 0}, {"Size", 0}};
    // The objects travel as an array, here with one entry. `onStored` runs on success alone; a
    // failure is reported and goes no further.
    Send("SetObjects", Json{{"Entity", group}, {"Objects", Json::array({{{"ObjectName", "GroupMetaData"}, {"DataObject", object}}})}},
         std::move(onStored), [this](const backend::Error& e) { GenerateErrorReport(e, "Something went wrong"); });
}

// Hands the result to the callback if there is one, otherwise to GroupMetadataCallback. A clan
// without metadata gives an empty description and level 0; a failed request calls neither.
void PlayFabGateway::ReadGroupMetadata(const Json& group, std::function<void(const std::string&, int)> callback) {
    Send(
        "GetObjects", Json{{"Entity", group}},
        [this, callback](const Json& r) {
            const Json meta = MetaData(r);
            const std::string description = Field(meta, "Description");
            const int level = IntField(meta, "MinimumLevel").value_or(0);
            if (callback) callback(description, level);
            else GroupMetadataCallback.Raise(description, level);
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Something went wrong"); });
}

void PlayFabGateway::UpdateGroupMetadata(const std::string& desc) {
    if (!MyGroupEntity) {
        Debug::LogError("MyGroupEntity is null");
        return;
    }
    // The object is written whole: read it first so that the edit keeps the minimum level chosen
    // at creation (5 when none was ever stored).
    const Json key = MyGroupKey();
    // The key is taken once and used for both the read and the write, so the edit reaches the same
    // clan even if the membership changes between them.
    Send(
        "GetObjects", Json{{"Entity", key}},
        [this, key, desc](const Json& r) {
            // With a stored level of 12, a new description is written together with 12 again.
            // Passing on a default instead would silently open the clan to lower levels.
            const int level = IntField(MetaData(r), "MinimumLevel").value_or(Levels::JoinClan);
            StoreGroupMetadata(key, desc, level, [](const Json& stored) {
                Debug::Log("Successfully updated group metadata " + stored.value("ProfileVersion", Json(0)).dump());
            });
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Something went wrong"); });
}

void PlayFabGateway::GetGroupMetadata() {
    // The result could only go to this event, so without a listener the request is spared.
    if (!GroupMetadataCallback) return;
    if (!MyGroupEntity) {
        Debug::LogError("MyGroupEntity is null");
        return;
    }
    ReadGroupMetadata(MyGroupKey());
}

void PlayFabGateway::GetOtherGroupMetadata(const EntityKey& group) {
    if (!GroupMetadataCallback) return;
    ReadGroupMetadata(Key(group.Id, group.Type));
}

// For callers that hold just the id; the entity type of a clan is "group".
void PlayFabGateway::ApplyToGroupWithID(const std::string& group_id) { ApplyToGroup(EntityKey{group_id, "group"}); }

void PlayFabGateway::ApplyToGroup(const EntityKey& group) {
    // Checked before the request so that a player below the level gets the number needed in the
    // message.
    if (GetMaxLevel() < Levels::JoinClan) {
        ShowMessage.Raise(
            TextFormat::Format(Words().Translate("YoungForJoiningClan"), {std::to_string(Levels::JoinClan)}), false);
        return;
    }
    // A clan already applied to gets the success message again without a second request.
    if (std::find(AppliedGroups.begin(), AppliedGroups.end(), group.Id) != AppliedGroups.end()) {
        ShowMessage.Raise(Words().Translate("ClanRequestSuccessful"), true);
        return;
    }
    Send(
        "ApplyToGroup", Json{{"Group", Key(group.Id, group.Type)}},
        [this, id = group.Id](const Json&) {
            Debug::Log("Applied to group " + id);
            // Sent after the service took the application, so a client that reacts by listing
            // applications can find it.
            Communicate("1:" + id);
            ShowMessage.Raise(Words().Translate("ClanRequestSuccessful"), true);
        },
        [this](const backend::Error& e) {
            // These refusals have texts of their own. Being a member already is shown with the
            // flag true, like a success, because the player has what was asked for.
            switch (e.code) {
            case 1364: ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false); break;
            case 1359: ShowMessage.Raise(Words().Translate("ClanAlreadyMember"), true); break;
            case 1357: ShowMessage.Raise(Words().Translate("ClanIAmBanned"), false); break;
            case 1298: ShowMessage.Raise(Words().Translate("ClanWrongID"), false); break;
            default: OnOperationFailed(e);
            }
        });
}

void PlayFabGateway::ListGroupApplications(bool show_notifications) {
    if (!MyGroupEntity) return;
    Send(
        "ListGroupApplications", Json{{"Group", MyGroupKey()}},
        [this, show_notifications](const Json& r) {
            Debug::Log("Successfully got group applications");
            std::vector<Json> list;
            // A missing array leaves the list empty, and the event is still raised, so a screen
            // can clear applications it showed before.
            if (auto it = r.find("Applications"); it != r.end() && it->is_array()) list.assign(it->begin(), it->end());
            GroupApplicationsCallback.Raise(list, show_notifications);
        },
        [this](const backend::Error& e) {
            GenerateErrorReport(e, "Can't list group applications");
            // A refused listing can mean that the player's role or clan has changed, so the
            // membership is read again.
            RefreshMyMembership();
        });
}

void PlayFabGateway::AcceptGroupApplication(const ClanTarget& who) {
    Send(
        "AcceptGroupApplication", Json{{"Group", MyGroupKey()}, {"Entity", Key(who.EntityId, "title_player_account")}},
        [this, who](const Json&) {
            Debug::Log("Successfully accepted the application");
            SendAnnouncement('1', who.PlayerId, who.Level, who.Name, NickName);
            // Two notices for two audiences: the clan id for those who are already members, the
            // entity id for the player who has just been let in.
            Communicate("0:" + GetMyGroupId());
            Communicate("2:" + who.EntityId);
            ShowMessage.Raise(Words().Translate("ClanSuccessfullyAccepted"), true);
        },
        [this](const backend::Error& e) {
            // An application that was decided in the meantime and a full clan are ordinary
            // outcomes and get their own texts.
            if (e.code == 1362) ShowMessage.Raise(Words().Translate("ClanApplicationDecided"), true);
            else if (e.code == 1214) ShowMessage.Raise(Words().Translate("GroupOverLimit"), false);
            else OnOperationFailed(e);
        });
}

void PlayFabGateway::RemoveGroupApplication(const std::string& player_id, bool notification) {
    Send(
        "RemoveGroupApplication", Json{{"Group", MyGroupKey()}, {"Entity", Key(player_id, "title_player_account")}},
        [](const Json&) { Debug::Log("Successfully removed the application"); },
        [this, notification](const backend::Error& e) {
            // `notification` decides whether an already decided application is shown to the
            // player; otherwise it is just reported, like other errors.
            if (e.code == 1362 && notification) ShowMessage.Raise(Words().Translate("ClanApplicationDecided"), true);
            else GenerateErrorReport(e, "Can't remove group application");
        });
}

// Finds the neighbouring role: members go up to officers, officers down to members, and officers
// up to admins just while DemocraticGroup is set, that is, when the last own listing found no
// admin.
void PlayFabGateway::ChangeRole(const ClanTarget& who, const std::string& current_role, bool promote) {
    std::string destination;
    if (promote && current_role == "members") destination = "officers";
    else if (promote && current_role == "officers" && DemocraticGroup) destination = "admins";
    else if (!promote && current_role == "officers") destination = "members";
    // Moves outside these steps, such as demoting an admin or promoting one, send no request.
    if (destination.empty()) return;
    Debug::Log("Role of " + who.EntityId + ": " + current_role + " -> " + destination);
    Send(
        "ChangeMemberRole",
        Json{{"Group", MyGroupKey()},
             {"Members", Json::array({Key(who.EntityId, "title_player_account")})},
             {"OriginRoleId", current_role},
             {"DestinationRoleId", destination}},
        [this, who, promote, destination](const Json&) {
            Debug::Log("Moved " + who.EntityId + " to " + destination);
            SendAnnouncement(promote ? '4' : '5', who.PlayerId, who.Level, who.Name, NickName);
            Communicate("0:" + GetMyGroupId());
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Something went wrong"); });
}

void PlayFabGateway::TransferLeadership(const ClanTarget& who) {
    ExecuteFunction(
        ServerFunctions::TransferLeadership{who.EntityId, GetMyGroupId()},
        [this, who](const Json& r) {
            // The answer can arrive although the function failed; the own role must then stay as
            // it is.
            if (!LogFunctionResult(r)) return;
            // The leader has given up the admin role to the other player, so IsAdmin must turn
            // false here without waiting for the next listing.
            Role = "officers";
            SendAnnouncement('6', who.PlayerId, who.Level, who.Name, NickName);
            Communicate("0:" + GetMyGroupId());
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::KickMember(const ClanTarget& who) {
    // The limit holds for officers only. With NumberOfKicks at 2 the third kick still goes
    // through; at 3 the next one stops here.
    if (IsOfficer() && NumberOfKicks >= 3) {
        ShowMessage.Raise(Words().Translate("KickLimit"), false);
        return;
    }
    Send(
        "RemoveMembers", Json{{"Group", MyGroupKey()}, {"Members", Json::array({Key(who.EntityId, "title_player_account")})}},
        [this, who](const Json&) {
            Debug::Log("Successfully kicked a member " + who.EntityId);
            SendAnnouncement('2', who.PlayerId, who.Level, who.Name, NickName);
            Communicate("0:" + GetMyGroupId());
            // Counted after the removal succeeded, so a refused one doesn't use up a kick.
            UpdateNumberOfKicks();
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::UpdateNumberOfKicks() {
    // Raised before the write, so the limit in KickMember counts this kick even when storing it
    // fails. Kicks by other roles are counted as well, though not limited.
    ++NumberOfKicks;
    // The number is sent as text because user data values are strings.
    Send(
        "UpdateUserData", Json{{"Data", {{"NumberOfKicks", std::to_string(NumberOfKicks)}}}, {"Permission", "Private"}},
        [](const Json&) { Debug::Log("Last kick updated successfully"); },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Unable to update last kick"); });
}

void PlayFabGateway::LeaveGroup() {
    // Told while still a member: the chat service takes clan lines from members only, so a line
    // sent after the removal would never reach the others.
    SendAnnouncement('3', PlayFabID, GetLevel(), NickName, "");
    Send(
        "RemoveMembers", Json{{"Group", MyGroupKey()}, {"Members", Json::array({Key(EntityId, EntityType)})}},
        [this](const Json&) {
            Debug::Log("Successfully left the Group " + MyGroup);
            // Built before ResetMembership, which clears the id that GetMyGroupId returns;
            // afterwards the notice would name no clan.
            const std::string notice = "0:" + GetMyGroupId();
            ResetMembership();
            // The applications made before belong to the time before this clan. If they stayed,
            // ApplyToGroup would answer a new application to one of those clans without sending
            // it.
            AppliedGroups.clear();
            Communicate(notice);
            ShowMessage.Raise(Words().Translate("ClanLeaveSuccessful"), true);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::DeleteMyGroup() {
    Send(
        "DeleteGroup", Json{{"Group", MyGroupKey()}},
        [this](const Json&) {
            Debug::Log("Successfully deleted the Group " + MyGroup);
            // Needs the clan id, so it must come before ResetMembership.
            if (auto* hub = Hub()) hub->LeaveChannel(GetMyGroupId());
            ResetMembership();
            AppliedGroups.clear();
            ShowMessage.Raise(Words().Translate("ClanLeaveSuccessful"), true);
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

// `own` marks a listing of the player's clan, which also updates the kept members and the
// membership. The result goes to the callback if given, otherwise to RefershMembersCallback; on
// failure neither hears of it.
void PlayFabGateway::ListGroupMembers(const Json& group, bool own, MembersAnswer callback) {
    // Kept for the answer, where it is compared with the clan the player is in by then.
    const std::string id = group.value("Id", std::string());
    Send(
        "ListGroupMembers", Json{{"Group", group}},
        [this, own, id, callback](const Json& r) {
            std::vector<Json> roles;
            // Entries that aren't objects are dropped here, so later code can call `find` and
            // `value` on each role without a check.
            if (auto it = r.find("Members"); it != r.end() && it->is_array())
                for (const auto& role : *it)
                    if (role.is_object()) roles.push_back(role);
            if (own) {
                Debug::Log("Successfully got my group members");
                // Only a listing of the clan we are still in describes it.
                if (IsThisMyGroup(id)) KeepOwnMembers(roles);
                // Reads role and clan again after each own listing. The list just kept survives
                // this because ApplyMemberships holds on to it while the clan id stays the same.
                RefreshMyMembership();
            } else {
                Debug::Log("Successfully got group members of " + id);
            }
            if (callback) callback(roles);
            else RefershMembersCallback.Raise(roles);
        },
        [this](const backend::Error& e) { GenerateErrorReport(e, "Something went wrong"); });
}

// Turns the listing, grouped by role, into a map from player id to role id, and finds out whether
// the clan has an admin.
void PlayFabGateway::KeepOwnMembers(const std::vector<Json>& roles) {
    // True until a player is found under "admins". Officers and members alone leave it true, which
    // lets ChangeRole promote an officer to admin.
    DemocraticGroup = true;
    std::map<std::string, std::string> members;
    for (const auto& role : roles) {
        const std::string roleId = Field(role, "RoleId");
        const Json list = role.value("Members", Json::array());
        if (!list.is_array()) continue;
        for (const auto& m : list) {
            const Json lineage = m.is_object() ? m.value("Lineage", Json::object()) : Json::object();
            const Json master = lineage.is_object() ? lineage.value("master_player_account", Json::object()) : Json::object();
            // The map uses the master account's id from Lineage, not the entity id that the
            // requests take, so GetClanMemberRole must be asked with the former.
            const std::string player = Field(master, "Id");
            // Entries without a master account id are left out and don't count as an admin either.
            if (player.empty()) continue;
            members[player] = roleId;
            if (roleId == "admins") DemocraticGroup = false;
        }
    }
    // Replaced in one go, so players who have left since the last listing don't linger.
    ClanMembers = std::move(members);
}

// Has three kinds of answer: no value while nothing has been listed, an empty string for a player
// outside the clan, otherwise the role id. Callers must keep the first two apart, since "unknown"
// isn't "not a member".
std::optional<std::string> PlayFabGateway::GetClanMemberRole(const std::string& id) const {
    if (!ClanMembers) return std::nullopt;
    auto it = ClanMembers->find(id);
    return it == ClanMembers->end() ? std::string() : it->second;
}

void PlayFabGateway::ListMyGroupMembers() {
    // With no listener or no known clan a member listing would be of no use, so just the
    // membership is read again, which may turn up a clan.
    if (!RefershMembersCallback || !MyGroupEntity) {
        RefreshMyMembership();
        return;
    }
    ListGroupMembers(MyGroupKey(), true);
}

void PlayFabGateway::ListOtherGroupMembers(const EntityKey& group) {
    // This overload answers through the event, so it needs a listener; the one below takes a
    // callback and works without.
    if (!RefershMembersCallback) return;
    ListGroupMembers(Key(group.Id, group.Type), false);
}

void PlayFabGateway::ListOtherGroupMembers(const EntityKey& group, MembersAnswer callback) {
    ListGroupMembers(Key(group.Id, group.Type), false, std::move(callback));
}

void PlayFabGateway::GetOtherGroupMetadata(const EntityKey& group,
                                           std::function<void(const std::string&, int)> callback) {
    // Doesn't ask for a GroupMetadataCallback listener, because the answer goes to the caller. An
    // empty callback would fall back to that event.
    ReadGroupMetadata(Key(group.Id, group.Type), std::move(callback));
}

void PlayFabGateway::CountMyGroupMembers(std::function<void(int)> callback) {
    // Without a clan the callback isn't called at all, not even with 0.
    if (!MyGroupEntity) return;
    // Goes through the own listing, so counting also renews ClanMembers and the membership.
    // Because a callback is given, RefershMembersCallback isn't raised.
    ListGroupMembers(MyGroupKey(), true, [callback](const std::vector<Json>& roles) {
        int n = 0;
        // Members come grouped by role, so the groups are added up: 1 admin, 2 officers and 5
        // members give 8. A role without a member array adds nothing.
        for (const auto& role : roles)
            if (auto it = role.find("Members"); it != role.end() && it->is_array()) n += static_cast<int>(it->size());
        if (callback) callback(n);
    });
}
