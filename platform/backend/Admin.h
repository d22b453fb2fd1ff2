#pragma once
// Operator actions (the admin command, tests): accounts, bans, deletion, items, imposed names,
// title data and settings, moderators, the catalogue, banned words, the outbox. Each runs in one
// transaction. Title data is what clients receive; secrets belong in settings.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/CatalogItem.h"

namespace backend {

class ServiceCore;

struct NewAccount {
    std::string email;
    std::string password;
    std::string customId;
    std::string displayName;
};

struct OutboxMail {
    std::string id, to, subject, body;
    bool sent = false;
};

class Admin {
public:
    explicit Admin(ServiceCore& core) : core_(core) {}

    std::string CreateAccount(const NewAccount& account);
    // The account's id by player id, e-mail address, custom id or display name; empty when none.
    std::string FindPlayer(const std::string& any);
    void Ban(const std::string& player, const std::string& reason, double until);
    void Unban(const std::string& player);
    void MarkDeleted(const std::string& player, bool deleted = true);
    void SetModerator(const std::string& player, bool on = true);
    void SetAdministrator(const std::string& player, bool on = true);
    // "NewName": the display name the player's app applies at its next load.
    void ImposeName(const std::string& player, const std::string& name);
    void SetUserData(const std::string& player, const std::string& key, const std::string& value, bool isPublic);
    void AddCoins(const std::string& player, std::int64_t amount);
    std::int64_t Balance(const std::string& player);
    // An item of the catalogue into the player's inventory; returns its instance id.
    std::string GrantItem(const std::string& player, const std::string& itemId, const std::string& catalog = "ShopItems");
    // An item of no catalogue: an administrator "Message" or "Response" (its text in the display
    // name) or an "Award" of coins (the amount in the display name).
    std::string GrantCustomItem(const std::string& player, const CatalogItem& item);

    // Refuses keys that are secrets (use SetSetting for those).
    void SetTitleData(const std::string& key, const std::string& value);
    void RemoveTitleData(const std::string& key);
    void SetSetting(const std::string& key, const std::string& value);
    std::optional<std::string> Setting(const std::string& key);
    void PutCatalogItem(const CatalogItem& item);
    void AddBannedWord(const std::string& word);

    std::vector<OutboxMail> Outbox(bool pendingOnly = false);
    void MarkMailSent(const std::string& id);

private:
    ServiceCore& core_;
};

}  // namespace backend
