#include "platform/backend/Admin.h"

#include "platform/backend/Accounts.h"
#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/FriendTags.h"
#include "platform/backend/PlayerRecords.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
// Like the service's requests, an operator's change that collided on a shared database runs again.
template <class F>
auto InTransaction(ServiceCore& core, F&& fn) {
    return InTransactionRetried(core.store(), std::forward<F>(fn));
}
}  // namespace

std::string Admin::CreateAccount(const NewAccount& n) {
    return InTransaction(core_, [&] {
        auto& ctx = core_.context();
        std::string email = n.email;
        for (auto& c : email) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!email.empty() && !Accounts::ValidEmail(email)) throw ServiceError(ErrorCode::InvalidEmailAddress, "invalid e-mail address");
        if (!email.empty() && ctx.store.QueryOne(sql::EmailTaken, {email, email}))
            throw ServiceError(ErrorCode::EmailAddressNotAvailable, "the e-mail address is taken");
        if (!n.customId.empty() && ctx.store.QueryOne(sql::AccountByCustomId, {n.customId}))
            throw ServiceError(ErrorCode::AccountAlreadyLinked, "the custom id has an account");
        std::string hash = n.password.empty() ? std::string() : core_.accounts().HashPassword(n.password);
        Account a = core_.accounts().Create(n.customId, email, hash, "");
        if (!n.displayName.empty()) core_.accounts().ApplyDisplayName(a.id, n.displayName);
        return a.id;
    });
}

std::string Admin::FindPlayer(const std::string& any) {
    auto& s = core_.store();
    if (auto a = core_.context().FindAccount(any)) return a->id;
    std::string lower = any;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto r = s.QueryOne(sql::AccountByEmail, {lower})) return Store::Text((*r)[0]);
    if (auto r = s.QueryOne(sql::AccountByCustomId, {any})) return Store::Text((*r)[0]);
    if (auto id = s.QueryText(sql::AccountByNameKey, {lower})) return *id;
    return {};
}

void Admin::Ban(const std::string& player, const std::string& reason, double until) {
    InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        core_.store().Execute(sql::SetBan, {until, reason, player});
    });
}

void Admin::Unban(const std::string& player) {
    InTransaction(core_, [&] { core_.store().Execute(sql::SetBan, {nullptr, nullptr, player}); });
}

void Admin::MarkDeleted(const std::string& player, bool deleted) {
    InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        core_.store().Execute(sql::SetDeleted, {std::int64_t(deleted ? 1 : 0), player});
        if (deleted) core_.store().Execute(sql::DeleteSessionsOf, {player});
    });
}

void Admin::SetModerator(const std::string& player, bool on) {
    InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        core_.store().Execute(sql::SetModerator, {std::int64_t(on ? 1 : 0), player});
    });
}

void Admin::SetAdministrator(const std::string& player, bool on) {
    InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        core_.store().Execute(sql::SetAdministrator, {std::int64_t(on ? 1 : 0), player});
    });
}

void Admin::ImposeName(const std::string& player, const std::string& name) { SetUserData(player, "NewName", name, false); }

void Admin::SetUserData(const std::string& player, const std::string& key, const std::string& value, bool isPublic) {
    InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        core_.context().PutUserValue(player, key, value, isPublic);
        core_.context().BumpDataVersion(player);
    });
}

void Admin::AddCoins(const std::string& player, std::int64_t amount) {
    InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        if (amount >= 0) core_.context().AddCoins(player, amount);
        else core_.context().SpendCoins(player, -amount);
    });
}

std::int64_t Admin::Balance(const std::string& player) { return core_.context().Balance(player); }

std::string Admin::GrantItem(const std::string& player, const std::string& itemId, const std::string& catalog) {
    return InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        auto item = core_.context().FindCatalogItem(catalog, itemId);
        if (!item) throw ServiceError(ErrorCode::ItemNotFound, "no item " + itemId + " in catalogue " + catalog);
        return core_.context().AddInventoryItem(player, *item, 0);
    });
}

std::string Admin::GrantCustomItem(const std::string& player, const CatalogItem& item) {
    if (item.itemId.empty() || item.itemClass.empty()) throw ServiceError(ErrorCode::InvalidParams, "an item needs an id and a class");
    return InTransaction(core_, [&] {
        core_.context().RequireAccount(player);
        return core_.context().AddInventoryItem(player, item, 0);
    });
}

void Admin::SetTitleData(const std::string& key, const std::string& value) {
    if (PlayerRecords::IsSecretKey(key))
        throw ServiceError(ErrorCode::NotAllowed, key + " is a secret: keep it as a service setting, not as title data");
    InTransaction(core_, [&] { core_.store().Execute(sql::PutTitleData, {key, value}); });
}

void Admin::RemoveTitleData(const std::string& key) {
    InTransaction(core_, [&] { core_.store().Execute(sql::DeleteTitleData, {key}); });
}

void Admin::SetSetting(const std::string& key, const std::string& value) {
    InTransaction(core_, [&] { core_.context().PutSetting(key, value); });
}

std::optional<std::string> Admin::Setting(const std::string& key) { return core_.context().Setting(key); }

void Admin::PutCatalogItem(const CatalogItem& i) {
    InTransaction(core_, [&] {
        auto opt = [](const auto& o) -> StoreValue {
            if (!o) return nullptr;
            return *o;
        };
        StoreValue bundle = nullptr;
        if (!i.bundle.empty()) bundle = FriendTags::Join(i.bundle);
        core_.store().Execute(sql::PutCatalogItem, {i.catalog, i.itemId, i.itemClass, i.displayName, opt(i.price), bundle,
                                                    opt(i.uses), opt(i.coins), opt(i.durationDays), std::int64_t(i.position)});
    });
}

void Admin::AddBannedWord(const std::string& word) {
    std::string w = word;
    for (auto& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    InTransaction(core_, [&] { core_.store().Execute(sql::InsertBannedWord, {w}); });
}

std::vector<OutboxMail> Admin::Outbox(bool pendingOnly) {
    std::vector<OutboxMail> out;
    if (pendingOnly) {
        for (const auto& r : core_.store().Query(sql::PendingMail, {std::int64_t(1000)}))
            out.push_back({Store::Text(r[0]), Store::Text(r[1]), Store::Text(r[2]), Store::Text(r[3]), false});
    } else {
        for (const auto& r : core_.store().Query(sql::AllMail))
            out.push_back({Store::Text(r[0]), Store::Text(r[1]), Store::Text(r[2]), Store::Text(r[3]), !Store::IsNull(r[4])});
    }
    return out;
}

void Admin::MarkMailSent(const std::string& id) {
    InTransaction(core_, [&] { core_.store().Execute(sql::MarkMailSent, {core_.clock().Now(), id}); });
}

}  // namespace backend
