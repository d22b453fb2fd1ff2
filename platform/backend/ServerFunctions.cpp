/*
 * Runs the named server functions that a client reaches through the single ExecuteFunction call.
 * Execute looks the name up in functions_, hands the function its parameter and the caller's
 * identity, and wraps the result with its logs. A ScriptError becomes part of a normal reply,
 * while a ServiceError passes through to the caller of Execute. Because a caught ScriptError
 * undoes nothing, those thrown in this file come before the function's first write. A function
 * that writes user data itself also bumps that player's data version.
 */
#include "platform/backend/ServerFunctions.h"

#include <algorithm>

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/FeedbackOutbox.h"
#include "platform/backend/Leaderboards.h"
#include "platform/backend/Sql.h"
#include "platform/backend/VipOffer.h"
#include "platform/backend/VipPricing.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"

namespace backend {

namespace {
// Measured on the Base64 text, not on the decoded bytes: 300000 characters hold at most 225000
// bytes.
constexpr std::size_t kMaxPicture = 300000;
constexpr double kTransferWaitDays = 30;
constexpr int kTransferTargetLevel = 6;  // a target at this level or above is no fresh account

// A missing or unreadable value gives 0, which callers treat as nothing to pay. Text after leading
// digits is ignored.
long long IntOf(const std::optional<std::string>& v) {
    if (!v) return 0;
    try {
        return std::stoll(*v);
    } catch (...) {
        return 0;
    }
}
// Keeps the ten characters of yyyy-MM-dd, the form that ClaimDailyReward stores in its grant
// reasons and compares.
std::string Day(double time) { return ServiceClock::FormatPlain(time).substr(0, 10); }

// Other players' apps decode what is stored here, so only a whole JPEG picture is kept.
bool IsJpegPicture(const std::string& base64) {
    auto bytes = web::Base64::Decode(base64);
    // The size test keeps the marker indexes below within the buffer.
    if (!bytes || bytes->size() < 4) return false;
    const auto& b = *bytes;
    // Start and end markers first: the decoder makes up the end of a file that was cut short.
    if (b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF || b[b.size() - 2] != 0xFF || b[b.size() - 1] != 0xD9) return false;
    // The full decode comes last, since matching markers say nothing about the data between them.
    web::Texture decoded;
    return decoded.LoadImage(*bytes);
}
}  // namespace

void ServerFunctions::Register(HandlerTable& t) {
    // Only this entry goes into the shared handler table; the rest go into functions_. The
    // handlers capture this, so the object has to outlive the table.
    t.Add("ExecuteFunction", [this](Call& c) { return Execute(c); });
    // Wraps a member function pointer in a callable, so each function below needs just its name
    // and method.
    auto add = [this](const char* name, Json (ServerFunctions::*fn)(FunctionCall&)) {
        functions_.Add(name, [this, fn](FunctionCall& f) { return (this->*fn)(f); });
    };
    add("PurchaseVIP", &ServerFunctions::PurchaseVIP);
    add("CancelVIP", &ServerFunctions::CancelVIP);
    add("ConsumeVIP", &ServerFunctions::ConsumeVIP);
    VipOffer::Register(functions_, ctx_);
    add("ConsumeCoinpack", &ServerFunctions::ConsumeCoinpack);
    add("ClaimWelcomeBonus", &ServerFunctions::ClaimWelcomeBonus);
    add("ClaimDailyReward", &ServerFunctions::ClaimDailyReward);
    add("ClaimLeaguePrize", &ServerFunctions::ClaimLeaguePrize);
    add("ReferPrize", &ServerFunctions::ReferPrize);
    add("SubmitProfilePicture", &ServerFunctions::SubmitProfilePicture);
    add("DeleteProfilePicture", &ServerFunctions::DeleteProfilePicture);
    add("DecideProfilePicture", &ServerFunctions::DecideProfilePicture);
    add("GetPlayerMedals2", &ServerFunctions::GetPlayerMedals2);
    add("DeletePlayer", &ServerFunctions::DeletePlayer);
    add("CancelDeletePlayer", &ServerFunctions::CancelDeletePlayer);
    add("TransferAccountRequest", &ServerFunctions::TransferAccountRequest);
    add("TransferAccount", &ServerFunctions::TransferAccount);
    FeedbackOutbox::Register(functions_, ctx_);
}

Json ServerFunctions::Execute(Call& c) {
    std::string name = ArgText(c.body, "FunctionName");
    const Function* fn = functions_.Find(name);
    if (!fn) throw ServiceError(ErrorCode::UnknownOperation, "no server function " + name);
    static const Json none;
    auto it = c.body.find("FunctionParameter");
    // A call without FunctionParameter reaches the function as a null Json, and its own argument
    // checks deal with that.
    FunctionCall f{c, it == c.body.end() ? none : *it};
    Json out{{"FunctionName", name}};
    try {
        out["FunctionResult"] = (*fn)(f);
    } catch (const ScriptError& e) {
        // The reply keeps its usual shape with a null result beside the error, and lines logged
        // before the throw are still returned below.
        out["FunctionResult"] = nullptr;
        out["Error"] = {{"Error", e.name()}, {"Message", e.what()}};
    }
    out["Logs"] = std::move(f.logs);
    return out;
}

// ---- VIP and coins ----

Json ServerFunctions::PurchaseVIP(FunctionCall& f) {
    long long index = ArgInt(f.param, "ItemIndex");
    long long price = ArgInt(f.param, "Price");
    if (index < 0 || index > 3) throw ServiceError(ErrorCode::InvalidParams, "a VIP level is 0 to 3");
    VipPricing vip(ctx_);
    std::int64_t cost = vip.Price(f.call.player, static_cast<int>(index));
    // The client's price only confirms what the player saw. A stale figure is refused, and the
    // charge uses the computed cost.
    if (price != cost) throw ServiceError(ErrorCode::WrongPrice, "VIP" + std::to_string(index) + " costs " + std::to_string(cost));
    // Coins go first, so a charge that throws ends the function before any VIP time is granted.
    std::int64_t balance = ctx_.SpendCoins(f.call.player, cost);
    vip.Grant(f.call.player, static_cast<int>(index));
    f.Log("VIP" + std::to_string(index) + " granted for " + std::to_string(cost));
    // Reading VipExpiry back without a check relies on Grant having stored it.
    return {{"VipIndex", index}, {"VipExpiry", *ctx_.UserValue(f.call.player, "VipExpiry")}, {"Price", cost}, {"Balance", balance}};
}

Json ServerFunctions::CancelVIP(FunctionCall& f) {
    VipPricing vip(ctx_);
    if (!ctx_.IsVip(f.call.player)) throw ScriptError("NotVip", "there is no membership to cancel");
    // The refund is the service's own; the client's figure is only what it showed.
    std::int64_t refund = vip.Refund(f.call.player);
    // The expiry is moved to now and not removed. SeasonJob counts a membership as active only if
    // it ends later than now, so this one no longer qualifies. The refund above is worked out
    // while the old expiry still stands.
    ctx_.PutUserValue(f.call.player, "VipExpiry", ServiceClock::Format(ctx_.Now()), true);
    ctx_.BumpDataVersion(f.call.player);
    std::int64_t balance = ctx_.AddCoins(f.call.player, refund);
    f.Log("VIP cancelled, refund " + std::to_string(refund));
    return {{"Refund", refund}, {"Balance", balance}};
}

Json ServerFunctions::ConsumeVIP(FunctionCall& f) {
    std::string instance = ArgText(f.param, "ItemID");
    // The lookup takes the caller's id along with the instance id. Columns are in the order
    // ItemJson uses: 1 is the item id, 2 the class.
    auto row = ctx_.store.QueryOne(sql::InventoryItem, {f.call.player, instance});
    if (!row || Store::Text((*row)[2]) != "VIP") throw ServiceError(ErrorCode::ItemNotFound, "no such VIP item in the inventory");
    std::string itemId = Store::Text((*row)[1]);
    // The level is the fourth character: "VIP2" gives 2, while "VIP" and "VIP7" give -1 and are
    // refused before the item is deleted.
    int index = itemId.size() > 3 && itemId[3] >= '0' && itemId[3] <= '3' ? itemId[3] - '0' : -1;
    if (index < 0) throw ScriptError("BadItem", "the item " + itemId + " names no VIP level");
    // The item is used up in the same call that grants its time, so a repeated request no longer
    // finds it.
    ctx_.store.Execute(sql::DeleteInventoryItem, {instance});
    VipPricing(ctx_).Grant(f.call.player, index);
    return {{"VipIndex", index}, {"VipExpiry", *ctx_.UserValue(f.call.player, "VipExpiry")}};
}

Json ServerFunctions::ConsumeCoinpack(FunctionCall& f) {
    std::string instance = ArgText(f.param, "ItemID");
    auto row = ctx_.store.QueryOne(sql::InventoryItem, {f.call.player, instance});
    if (!row) throw ServiceError(ErrorCode::ItemNotFound, "no such item in the inventory");
    std::string cls = Store::Text((*row)[2]);
    if (cls != "Shop" && cls != "Award") throw ServiceError(ErrorCode::NotAllowed, "the item is no coin pack");
    // The coins are the catalogue's, never the amount the client names.
    auto item = ctx_.FindCatalogItem(Store::Text((*row)[4]), Store::Text((*row)[1]));
    // An item no longer in the catalogue is still honoured: an empty entry carrying the display
    // name saved with the item gives PackCoins something to work from.
    CatalogItem held = item.value_or(CatalogItem{});
    if (!item) held.displayName = Store::Text((*row)[3]);
    auto coins = held.PackCoins();
    // Checked before the delete, so an item without coins stays in the inventory.
    if (!coins) throw ScriptError("BadItem", "the item holds no coins");
    ctx_.store.Execute(sql::DeleteInventoryItem, {instance});
    std::int64_t balance = ctx_.AddCoins(f.call.player, *coins);
    return {{"Amount", *coins}, {"Coins", {{"Balance", balance}}}};
}

Json ServerFunctions::ClaimWelcomeBonus(FunctionCall& f) {
    // GrantOnce pays per player and reason, so a second claim answers Granted false and 0 coins
    // with the current balance.
    bool paid = ctx_.GrantOnce(f.call.player, "welcome", kWelcomeBonus);
    return {{"Granted", paid}, {"Coins", paid ? kWelcomeBonus : 0}, {"Balance", ctx_.Balance(f.call.player)}};
}

Json ServerFunctions::ClaimDailyReward(FunctionCall& f) {
    auto rewards = ctx_.TitleInts("DailyRewards");
    // Used when the title data gives no list; the list's length is also the length of the reward
    // cycle.
    if (rewards.empty()) rewards = {100, 150, 200, 250, 300, 400, 500};
    const std::string& p = f.call.player;
    double now = ctx_.Now();
    std::string today = Day(now);
    int day = 1;
    // The latest daily grant is the record of the streak. Its reason holds the date at offset 6
    // for 10 characters and the day number from offset 17, after the second colon.
    if (auto last = ctx_.store.QueryOne(sql::LatestGrantLike, {p, std::string("daily:%")})) {
        std::string reason = Store::Text((*last)[0]);  // "daily:yyyy-MM-dd:N"
        std::string lastDay = reason.substr(6, 10);
        if (lastDay == today) return {{"Granted", false}, {"Coins", 0}, {"Day", IntOf(reason.substr(17))}, {"Balance", ctx_.Balance(p)}};
        // Only a claim made yesterday continues the streak; after a gap, day stays 1. With seven
        // rewards, day 3 leads to 3 % 7 + 1 = 4 and day 7 wraps to 1. The modulo also keeps day
        // inside a list that has since become shorter.
        if (lastDay == Day(now - 86400)) day = static_cast<int>(IntOf(reason.substr(17)) % static_cast<long long>(rewards.size())) + 1;
    }
    std::int64_t coins = rewards[static_cast<std::size_t>(day - 1)];
    // The next claim parses this reason by fixed offsets, so its format and the substr calls above
    // must change together.
    ctx_.GrantOnce(p, "daily:" + today + ":" + std::to_string(day), coins);
    // These two values only report the claim; whether the next one is allowed is decided from the
    // grant's reason.
    ctx_.PutUserValue(p, "LastRewardTime", ServiceClock::FormatRoundTrip(now), false);
    ctx_.PutUserValue(p, "LastRewardValue", std::to_string(day), false);
    ctx_.RemoveUserValue(p, "NumberOfKicks");
    ctx_.RemoveUserValue(p, "RecentOpponents");
    ctx_.BumpDataVersion(p);
    return {{"Granted", true}, {"Coins", coins}, {"Day", day}, {"Balance", ctx_.Balance(p)}};
}

Json ServerFunctions::ClaimLeaguePrize(FunctionCall& f) {
    std::string game = ArgText(f.param, "Game");
    if (game != "Shelem" && game != "Hokm") throw ServiceError(ErrorCode::InvalidParams, "Game is Shelem or Hokm");
    const std::string& p = f.call.player;
    // SeasonJob adds up prizes under this key. A missing, unreadable or non-positive amount pays
    // nothing and leaves the key in place.
    long long coins = IntOf(ctx_.UserValue(p, "RewardCoin" + game));
    if (coins <= 0) return {{"Granted", false}, {"Coins", 0}, {"Balance", ctx_.Balance(p)}};
    // Only this game's coin prize goes; the key itself is the once-only mark.
    ctx_.RemoveUserValue(p, "RewardCoin" + game);
    ctx_.BumpDataVersion(p);
    std::int64_t balance = ctx_.AddCoins(p, coins);
    return {{"Granted", true}, {"Coins", coins}, {"Balance", balance}};
}

Json ServerFunctions::ReferPrize(FunctionCall& f) {
    if (!f.param.is_array() || f.param.size() != 2 || !f.param[0].is_string() || !f.param[1].is_string())
        throw ServiceError(ErrorCode::InvalidParams, "the argument is [referrer id, nickname]");
    std::string referrer = f.param[0].get<std::string>();
    const std::string& p = f.call.player;
    // The player's own id and an unknown id get the same error.
    if (referrer == p || !ctx_.FindAccount(referrer)) throw ScriptError("ReferrerNotFound", "no account with that referral code");
    // ReferralTo marks the claim as made, whoever the referrer was, so a second claim with another
    // code is refused too.
    if (ctx_.UserValue(p, "ReferralTo")) throw ScriptError("AlreadyReferred", "a referral prize was claimed already");
    ctx_.PutUserValue(p, "ReferralTo", referrer, false);
    ctx_.BumpDataVersion(p);
    // GrantOnce is a second guard: if this reason was already paid although ReferralTo was absent,
    // the reply shows 0 coins. Only the caller is paid here, not the referrer.
    bool paid = ctx_.GrantOnce(p, "referral", kReferralBonus);
    return {{"Coins", paid ? kReferralBonus : 0}, {"Balance", ctx_.Balance(p)}};
}

// ---- pictures ----

Json ServerFunctions::SubmitProfilePicture(FunctionCall& f) {
    std::string picture = ArgText(f.param, "Picture");
    if (picture.empty() || picture.size() > kMaxPicture) throw ServiceError(ErrorCode::InvalidParams, "the picture is empty or too large");
    if (!IsJpegPicture(picture)) throw ServiceError(ErrorCode::InvalidParams, "the picture is not a Base64 JPEG");
    const std::string& p = f.call.player;
    // A player without the ProfilePictureAccepted mark pays nothing; after that the price depends
    // on VIP. The checks above come before the charge, so a refused picture costs nothing.
    std::int64_t price = !ctx_.UserValue(p, "ProfilePictureAccepted") ? 0 : (ctx_.IsVip(p) ? kPictureCostVip : kPictureCost);
    std::int64_t balance = ctx_.SpendCoins(p, price);
    ctx_.PutUserValue(p, "ProfilePicture", picture, true);
    ctx_.PutUserValue(p, "ProfilePictureAccepted", "Y", true);
    ctx_.BumpDataVersion(p);
    // 1 marks the picture as waiting for a moderator; DecideProfilePicture changes it to 0 or 2.
    // The picture is stored before that decision.
    boards_.SetStatistic(p, "ProfilePictureRequest", 1);
    return {{"Price", price}, {"Balance", balance}, {"DataVersion", ctx_.DataVersion(p)}};
}

Json ServerFunctions::DeleteProfilePicture(FunctionCall& f) {
    const std::string& p = f.call.player;
    ctx_.RemoveUserValue(p, "ProfilePicture");
    // The mark is set even if no picture was ever submitted, so deleting does not make the next
    // submission free.
    ctx_.PutUserValue(p, "ProfilePictureAccepted", "Y", true);
    ctx_.BumpDataVersion(p);
    return {{"DataVersion", ctx_.DataVersion(p)}};
}

Json ServerFunctions::DecideProfilePicture(FunctionCall& f) {
    auto me = ctx_.RequireAccount(f.call.player);
    if (!me.moderator && !me.administrator) throw ServiceError(ErrorCode::NotAllowed, "only moderators decide on pictures");
    std::string target = ArgText(f.param, "PlayFabId");
    std::string decision = ArgText(f.param, "Decision");
    if (decision != "Y" && decision != "R") throw ServiceError(ErrorCode::InvalidParams, "Decision is Y or R");
    // Called for its check alone: an unknown target has to fail before anything is changed.
    ctx_.RequireAccount(target);
    if (decision == "R") {
        // Only the picture goes. ProfilePictureAccepted stays, so a replacement after a rejection
        // is charged.
        ctx_.RemoveUserValue(target, "ProfilePicture");
        ctx_.BumpDataVersion(target);
    }
    // Accepting sets 0 and rejecting sets 2, which takes the player off the waiting value 1 either
    // way.
    boards_.SetStatistic(target, "ProfilePictureRequest", decision == "Y" ? 0 : 2);
    f.Log("Picture of " + target + ": " + decision);
    return "OK";
}

// ---- the account ----

Json ServerFunctions::GetPlayerMedals2(FunctionCall& f) {
    // The player may be given as a bare string or inside an object; without either it is the
    // caller.
    std::string player = f.param.is_string() ? f.param.get<std::string>() : ArgTextOr(f.param, "PlayFabId", f.call.player);
    long long counts[3] = {0, 0, 0};
    for (const auto& r : ctx_.store.Query(sql::MedalsOf, {player})) {
        long long kind = Store::Int(r[0]);
        // Kinds are the ranks 0 to 2 that SeasonJob stores. Others are skipped and missing ones
        // stay 0, so two medals of rank 0 and one of rank 2 give "2,0,1".
        if (kind >= 0 && kind < 3) counts[kind] = Store::Int(r[1]);
    }
    return std::to_string(counts[0]) + "," + std::to_string(counts[1]) + "," + std::to_string(counts[2]);
}

Json ServerFunctions::DeletePlayer(FunctionCall& f) {
    std::string id = ArgText(f.param, "PlayFabID");
    if (id != f.call.player) throw ServiceError(ErrorCode::NotAllowed, "a player deletes only their own account");
    // Only a mark with the time is written and no data is removed, which is why CancelDeletePlayer
    // can undo it by dropping the key.
    ctx_.PutUserValue(id, "Deleted", ServiceClock::Format(ctx_.Now()), false);
    ctx_.BumpDataVersion(id);
    return "OK";
}

Json ServerFunctions::CancelDeletePlayer(FunctionCall& f) {
    ctx_.RemoveUserValue(f.call.player, "Deleted");
    ctx_.BumpDataVersion(f.call.player);
    return "OK";
}

Json ServerFunctions::TransferAccountRequest(FunctionCall& f) {
    std::string target = ArgText(f.param, "ID");
    const std::string& p = f.call.player;
    auto to = ctx_.FindAccount(target);
    if (!to || target == p || to->deleted) throw ScriptError("TargetNotFound", "no account to move to");
    if (auto last = ctx_.UserValue(p, "LastTransferAccount")) {
        auto t = ServiceClock::Parse(*last);
        // The wait is 30 * 86400 = 2592000 seconds from the last transfer or request. An
        // unreadable time does not block. This case and the level test below answer with a plain
        // result, not an error.
        if (t && ctx_.Now() - *t < kTransferWaitDays * 86400) return "TransferTooSoon";
    }
    if (ctx_.MaxLevel(target) >= kTransferTargetLevel) return "HighLevelTransferAccount";
    // Each account names the other, and TransferAccount requires both marks to agree. A later
    // request by the same source overwrites its TransferTo, so the earlier target no longer
    // matches.
    ctx_.PutUserValue(target, "TransferFrom", p, false);
    ctx_.PutUserValue(p, "TransferTo", target, false);
    ctx_.PutUserValue(p, "LastTransferAccount", ServiceClock::Format(ctx_.Now()), false);
    ctx_.BumpDataVersion(target);
    ctx_.BumpDataVersion(p);
    return "OK";
}

Json ServerFunctions::TransferAccount(FunctionCall& f) {
    std::string source = ArgText(f.param, "ID");
    const std::string& p = f.call.player;
    // Only the account the source named as its target takes it over.
    if (ctx_.UserValue(p, "TransferFrom").value_or("") != source || ctx_.UserValue(source, "TransferTo").value_or("") != p)
        throw ServiceError(ErrorCode::NotAllowed, "that account is not being moved to this one");
    // Read before anything moves, because the source's display name is cleared further down and is
    // still needed after that.
    Account from = ctx_.RequireAccount(source);
    auto& s = ctx_.store;
    // The clan moves with the account in the same transaction, so a transfer is all or nothing.
    if (!s.Query(sql::MembershipsOf, {source}).empty()) {
        // Thrown before the first write, so a refused transfer leaves both accounts as they were.
        if (!s.Query(sql::MembershipsOf, {p}).empty()) throw ScriptError("AlreadyInClan", "the new account is in a clan already");
        s.Execute(sql::MoveMemberships, {p, source});
    }
    // The target's own rows go first, so the source's values replace them and do not mix or
    // collide. Currency, statistics, friends and medals follow the same order.
    s.Execute(sql::DeleteAllUserData, {p});
    s.Execute(sql::MoveUserData, {p, source});
    // The moved data brings the source's marks along. Dropping them keeps the new account from
    // looking deleted or in transfer, and without TransferFrom a repeated call fails the check at
    // the top.
    for (const char* key : {"TransferTo", "TransferFrom", "Deleted"}) ctx_.RemoveUserValue(p, key);
    ctx_.PutUserValue(p, "LastTransferAccount", ServiceClock::Format(ctx_.Now()), false);
    // The move took this key from the source, so it is written back to keep pointing at the
    // account that took over.
    ctx_.PutUserValue(source, "TransferTo", p, false);
    s.Execute(sql::DeleteCurrencyOf, {p});
    s.Execute(sql::MoveCurrency, {p, source});
    s.Execute(sql::DeleteStatisticsOf, {p});
    s.Execute(sql::MoveStatistics, {p, source});
    // Nothing is deleted first here: the target keeps its own items and gains the source's.
    s.Execute(sql::MoveInventory, {p, source});
    s.Execute(sql::DeleteFriendsOf, {p, p});
    // Friendships are moved from both sides: the source's own list, then its entries in other
    // players' lists.
    s.Execute(sql::MoveFriendsOwner, {p, source});
    s.Execute(sql::MoveFriendsOther, {p, source});
    s.Execute(sql::DeleteMedalsOf, {p});
    s.Execute(sql::MoveMedals, {p, source});
    // The source gives up the name before the target takes it, so the two never hold it at once.
    s.Execute(sql::SetDisplayName, {nullptr, nullptr, source});
    if (!from.displayName.empty()) {
        std::string key = from.displayName;
        // The key is the name in lower case. The cast to unsigned char is needed because tolower
        // is undefined for negative values.
        for (auto& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        s.Execute(sql::SetDisplayName, {from.displayName, key, p});
    }
    ctx_.BumpDataVersion(p);
    ctx_.BumpDataVersion(source);
    return "OK";
}

}  // namespace backend
