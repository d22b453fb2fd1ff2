/*
 * Signs players in and maintains their accounts, keeping accounts, sessions, codes and outgoing
 * mail in the shared store. Each login path and RegisterUser end in Login, which issues a session
 * token that PlayerOfToken or TryPlayerOfToken later turns back into a player id. Two flows need
 * their calls in order: SendAccountRecoveryEmail before ResetPassword, and SendVerificationCode,
 * then CheckVerificationCode, before AddUsernamePassword. Passwords and mailed codes share
 * HashPassword and VerifyPassword, and display names pass through ApplyDisplayName whether the
 * change is free or charged.
 */
#include "platform/backend/Accounts.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"
#include "platform/backend/Sql.h"

namespace backend {

namespace {
// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes of non-ASCII text can be where char is signed.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
// Text made up of blanks alone comes back empty, so callers can treat it like a missing value.
std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a letter stored in two
// bytes counts once: the bytes 6E C3 A9 give 2.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// The limits are in bytes, not letters, unlike those of a display name.
void CheckPassword(const std::string& p) {
    if (p.size() < 6 || p.size() > 100) throw ServiceError(ErrorCode::InvalidPassword, "a password has 6 to 100 characters");
}
void CheckUsername(const std::string& u) {
    bool ok = u.size() >= 3 && u.size() <= 20 &&
              std::all_of(u.begin(), u.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
    if (!ok) throw ServiceError(ErrorCode::InvalidParams, "a username has 3 to 20 letters, digits, '_' or '-'");
}
// Serves both as the subject of the mail and as the key by which SendVerificationCode counts
// earlier mails, so the two uses must stay the same text.
constexpr const char* kVerificationSubject = "Verification code";
}  // namespace

// The handlers added with false do not read c.player, since their callers have no session yet. The
// others rely on it to know whose account to change, so a handler that starts using c.player must
// not be registered with false.
void Accounts::Register(HandlerTable& t) {
    t.Add("LoginWithEmail", [this](Call& c) { return LoginWithEmail(c); }, false);
    t.Add("LoginWithCustomId", [this](Call& c) { return LoginWithCustomId(c); }, false);
    t.Add("RegisterUser", [this](Call& c) { return RegisterUser(c); }, false);
    t.Add("SendAccountRecoveryEmail", [this](Call& c) { return SendAccountRecoveryEmail(c); }, false);
    t.Add("ResetPassword", [this](Call& c) { return ResetPassword(c); }, false);
    t.Add("AddUsernamePassword", [this](Call& c) { return AddUsernamePassword(c); });
    t.Add("AddOrUpdateContactEmail", [this](Call& c) { return AddOrUpdateContactEmail(c); });
    t.Add("UpdateDisplayName", [this](Call& c) { return UpdateDisplayName(c); });
    t.Add("GetPlayerInfo", [this](Call& c) { return GetPlayerInfo(c); });
    t.Add("SendVerificationCode", [this](Call& c) { return SendVerificationCode(c); });
    t.Add("CheckVerificationCode", [this](Call& c) { return CheckVerificationCode(c); });
}

void Accounts::RegisterFunctions(FunctionTable& fns) {
    fns.Add("ChangeDisplayName", [this](FunctionCall& f) { return ChangeDisplayName(f); });
}

// ---- passwords ----

std::string Accounts::HashPassword(const std::string& password) const {
    // The result is a self-contained, null-terminated string that holds the algorithm, salt and
    // cost limits next to the hash, so verification needs no other column.
    char out[crypto_pwhash_STRBYTES];
    // Because the limits travel inside the string, hashes made with either setting can still be
    // verified after the option changes.
    unsigned long long ops = ctx_.options.cheapPasswordHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    std::size_t mem = ctx_.options.cheapPasswordHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw ServiceError(ErrorCode::InternalError, "password hashing ran out of memory");
    return out;
}

// An account made from a custom id alone has no password hash and must never match, whatever
// password is given.
bool Accounts::VerifyPassword(const std::string& hash, const std::string& password) {
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool Accounts::ValidEmail(const std::string& e) {
    if (e.size() < 3 || e.size() > 254) return false;
    auto at = e.find('@');
    if (at == std::string::npos || at == 0 || e.find('@', at + 1) != std::string::npos) return false;
    std::string domain = e.substr(at + 1);
    auto dot = domain.find('.');
    // An empty domain has no dot and is refused by the first test, so back() is not reached on an
    // empty string.
    if (dot == std::string::npos || dot == 0 || domain.back() == '.') return false;
    return std::none_of(e.begin(), e.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F || c == '<' || c == '>' || c == ','; });
}

// ---- sessions ----

std::optional<std::string> Accounts::TryPlayerOfToken(const std::string& token, double* expires) {
    // The quiet counterpart of PlayerOfToken: an unknown, expired, deleted or banned session gives
    // an empty result instead of an error. The two must keep the same conditions, or a token would
    // be good in one place and refused in another.
    if (token.empty()) return std::nullopt;
    auto row = ctx_.store.QueryOne(sql::SessionPlayer, {token});
    if (!row) return std::nullopt;
    double until = Store::Real((*row)[1]);
    if (until <= ctx_.Now()) return std::nullopt;
    if (Store::Int((*row)[4]) != 0) return std::nullopt;
    if (!Store::IsNull((*row)[2]) && Store::Real((*row)[2]) > ctx_.Now()) return std::nullopt;
    // Written on success alone, so a caller must not read it after an empty result.
    if (expires) *expires = until;
    return Store::Text((*row)[0]);
}

// Resolves a token or throws an error that tells the client why it failed. Of the row, column 1 is
// the session's expiry, 2 the end of a ban, 3 its reason and 4 the deleted flag. Deletion is
// tested before the ban, so a deleted and banned account is reported as deleted.
std::string Accounts::PlayerOfToken(const std::string& token) {
    if (token.empty()) throw ServiceError(ErrorCode::NotSignedIn, "sign in first");
    auto row = ctx_.store.QueryOne(sql::SessionPlayer, {token});
    if (!row || Store::Real((*row)[1]) <= ctx_.Now()) throw ServiceError(ErrorCode::NotSignedIn, "the session has expired");
    if (Store::Int((*row)[4]) != 0) throw ServiceError(ErrorCode::AccountDeleted, "the account has been deleted");
    // A ban lapses by itself once its end has passed; nothing has to clear the column.
    if (!Store::IsNull((*row)[2]) && Store::Real((*row)[2]) > ctx_.Now()) {
        std::string reason = Store::Text((*row)[3]);
        throw ServiceError(ErrorCode::AccountBanned, "the account is banned",
                           {{reason.empty() ? "Banned" : reason, {ServiceClock::FormatPlain(Store::Real((*row)[2]))}}});
    }
    return Store::Text((*row)[0]);
}

// ---- accounts ----

Account Accounts::Create(const std::string& customId, const std::string& email, const std::string& passwordHash,
                         const std::string& country) {
    Account a;
    a.id = ServiceContext::NewId();
    a.titleId = ServiceContext::NewId();
    a.customId = customId;
    a.email = email;
    a.passwordHash = passwordHash;
    a.created = ctx_.Now();
    a.lastLogin = a.created;
    a.country = country;
    // Absent values are stored as null rather than as empty text. The username is null for every
    // new account, and RegisterUser fills it in with a second statement.
    auto orNull = [](const std::string& s) -> StoreValue {
        if (s.empty()) return nullptr;
        return s;
    };
    ctx_.store.Execute(sql::InsertAccount, {a.id, a.titleId, orNull(customId), orNull(email), nullptr, orNull(passwordHash),
                                            a.created, a.lastLogin, orNull(country)});
    // A new player starts in the lowest league tier of both games.
    ctx_.PutUserValue(a.id, "TierShelem", "8", true);
    ctx_.PutUserValue(a.id, "TierHokm", "8", true);
    return a;
}

// Applies to a login the same rules that PlayerOfToken applies to a session. LoginWithEmail calls
// it after the password check, so the account's state is told only to someone who knows the
// password.
void Accounts::RefuseUnusable(const Account& a) {
    if (a.deleted) throw ServiceError(ErrorCode::AccountDeleted, "the account has been deleted");
    if (a.BannedAt(ctx_.Now()))
        throw ServiceError(ErrorCode::AccountBanned, "the account is banned",
                           {{a.banReason.empty() ? "Banned" : a.banReason, {ServiceClock::FormatPlain(*a.bannedUntil)}}});
}

Json Accounts::Login(Account a, bool created, const Json& info, const Peer& peer) {
    double now = ctx_.Now();
    std::string country = peer.country.empty() ? ctx_.options.defaultCountry : peer.country;
    // The account was read before SetLogin runs, so this is the time of the login before this one,
    // which the answer reports. A new account has none and reports the present time.
    double previous = a.lastLogin;
    ctx_.store.Execute(sql::SetLogin, {now, country, a.id});
    // Adds a location when the player first appears from a country; later logins from there add no
    // row.
    if (!country.empty() && !ctx_.store.QueryOne(sql::HasLocation, {a.id, country}))
        ctx_.store.Execute(sql::InsertLocation, {a.id, country, now});
    std::string token = ServiceContext::NewToken();
    double expires = now + ctx_.options.sessionSeconds;
    ctx_.store.Execute(sql::InsertSession, {token, a.id, expires});
    // Clears out expired sessions on every 4096th login instead of each one. Correctness does not
    // depend on it, because the token lookups compare the expiry themselves.
    if (++logins_ % 4096 == 0) ctx_.store.Execute(sql::DeleteExpiredSessions, {now});
    Json r{{"PlayFabId", a.id},
           {"NewlyCreated", created},
           {"SessionTicket", token},
           {"SessionExpiration", ServiceClock::Format(expires)},
           {"EntityToken",
            {{"Entity", {{"Id", a.titleId}, {"Type", "title_player_account"}}}, {"TokenExpiration", ServiceClock::Format(expires)}}},
           {"LoginCountry", country},
           {"LastLoginTime", ServiceClock::Format(created ? now : previous)}};
    // The last argument says that the viewer is the player in question, as self does in
    // GetPlayerInfo.
    r["InfoResultPayload"] = records_.Payload(a, info, true);
    return r;
}

Json Accounts::LoginWithEmail(Call& c) {
    // The address is trimmed and lower-cased here just as RegisterUser does before storing it; a
    // difference between the two would make accounts impossible to find.
    std::string email = Lower(Trim(ArgText(c.body, "Email")));
    std::string password = ArgText(c.body, "Password");
    auto row = ctx_.store.QueryOne(sql::AccountByEmail, {email});
    if (!row) throw ServiceError(ErrorCode::AccountNotFound, "no account with that e-mail address");
    Account a = Account::FromRow(*row);
    if (!VerifyPassword(a.passwordHash, password))
        throw ServiceError(ErrorCode::InvalidEmailOrPassword, "invalid e-mail address or password");
    RefuseUnusable(a);
    return Login(a, false, c.body.value("InfoRequest", Json::object()), c.peer);
}

Json Accounts::LoginWithCustomId(Call& c) {
    std::string id = ArgText(c.body, "CustomId");
    if (id.empty() || id.size() > 100) throw ServiceError(ErrorCode::InvalidParams, "a custom id has 1 to 100 characters");
    bool create = ArgBoolOr(c.body, "CreateAccount", false);
    auto row = ctx_.store.QueryOne(sql::AccountByCustomId, {id});
    Json info = c.body.value("InfoRequest", Json::object());
    // An unknown id opens an account only if the client asked for that. Otherwise it is an error,
    // so a mistyped id does not quietly start a new player.
    if (!row) {
        if (!create) throw ServiceError(ErrorCode::AccountNotFound, "no account with that custom id");
        Account a = Create(id, "", "", c.peer.country.empty() ? ctx_.options.defaultCountry : c.peer.country);
        return Login(a, true, info, c.peer);
    }
    Account a = Account::FromRow(*row);
    RefuseUnusable(a);
    return Login(a, false, info, c.peer);
}

Json Accounts::RegisterUser(Call& c) {
    std::string email = Lower(Trim(ArgText(c.body, "Email")));
    std::string password = ArgText(c.body, "Password");
    std::string username = ArgTextOr(c.body, "Username", "");
    // The input is checked and both uniqueness queries are made before Create, so a refusal at
    // this stage leaves no account behind.
    if (!ValidEmail(email)) throw ServiceError(ErrorCode::InvalidEmailAddress, "invalid e-mail address");
    CheckPassword(password);
    if (!username.empty()) CheckUsername(username);
    if (ctx_.store.QueryOne(sql::EmailTaken, {email, email}))
        throw ServiceError(ErrorCode::EmailAddressNotAvailable, "the e-mail address is taken");
    if (!username.empty() && ctx_.store.QueryOne(sql::UsernameTaken, {username, username}))
        throw ServiceError(ErrorCode::NameNotAvailable, "the username is taken");
    Account a = Create("", email, HashPassword(password), c.peer.country.empty() ? ctx_.options.defaultCountry : c.peer.country);
    if (!username.empty()) ctx_.store.Execute(sql::SetCredentials, {email, username, a.passwordHash, a.id});
    std::string display = ArgTextOr(c.body, "DisplayName", "");
    if (!display.empty()) ApplyDisplayName(a.id, display);
    // The account is read again because the username and display name were stored after Create
    // returned, and its copy lacks them.
    Json r = Login(*ctx_.FindAccount(a.id), true, Json::object(), c.peer);
    r["Username"] = username;
    return r;
}

Json Accounts::AddUsernamePassword(Call& c) {
    std::string username = ArgText(c.body, "Username");
    std::string email = Lower(Trim(ArgText(c.body, "Email")));
    std::string password = ArgText(c.body, "Password");
    Account a = ctx_.RequireAccount(c.player);
    // Credentials can be added once, to an account that has neither an address nor a username.
    // Changing existing ones is not possible here.
    if (!a.email.empty() || !a.username.empty())
        throw ServiceError(ErrorCode::AccountAlreadyLinked, "the account already has a username and password");
    CheckUsername(username);
    if (!ValidEmail(email)) throw ServiceError(ErrorCode::InvalidEmailAddress, "invalid e-mail address");
    CheckPassword(password);
    if (ctx_.store.QueryOne(sql::EmailTaken, {email, email}))
        throw ServiceError(ErrorCode::EmailAddressNotAvailable, "the e-mail address is taken");
    if (ctx_.store.QueryOne(sql::UsernameTaken, {username, username}))
        throw ServiceError(ErrorCode::NameNotAvailable, "the username is taken");
    // The address must have been proved by a code this service mailed to it, for this player.
    auto proof = ctx_.store.QueryOne(sql::VerificationOf, {c.player, email});
    // An empty hash is the mark CheckVerificationCode leaves for a proved address. A row that
    // still has a hash is a code waiting to be entered, so it does not count, and neither does a
    // mark past its hour.
    if (!proof || !Store::Text((*proof)[0]).empty() || Store::Real((*proof)[1]) <= ctx_.Now())
        throw ServiceError(ErrorCode::NotAllowed, "the address has not been verified");
    // Uses up the proof, so that one verification serves one registration.
    ctx_.store.Execute(sql::DeleteVerification, {c.player, email});
    ctx_.store.Execute(sql::SetCredentials, {email, username, HashPassword(password), a.id});
    return {{"Username", username}};
}

Json Accounts::AddOrUpdateContactEmail(Call& c) {
    // Trimmed but kept in the case it was typed, since this address is for contact and is not the
    // one used to log in.
    std::string email = Trim(ArgText(c.body, "EmailAddress"));
    if (!ValidEmail(email)) throw ServiceError(ErrorCode::InvalidEmailAddress, "invalid e-mail address");
    ctx_.store.Execute(sql::SetContactEmail, {email, c.player});
    return Json::object();
}

// Stores the mail as a row and sends nothing itself, so a handler returns without waiting for
// delivery.
void Accounts::QueueMail(const std::string& to, const std::string& subject, const std::string& body) {
    ctx_.store.Execute(sql::InsertMail, {ServiceContext::NewId(), to, subject, body, ctx_.Now()});
}

Json Accounts::SendAccountRecoveryEmail(Call& c) {
    std::string email = Lower(Trim(ArgText(c.body, "Email")));
    // The same answer whether or not the address has an account, so it cannot be probed.
    auto row = ctx_.store.QueryOne(sql::AccountByEmail, {email});
    if (!row) return Json::object();
    Account a = Account::FromRow(*row);
    // A deleted account gets the same empty answer as an unknown address, and no mail.
    if (a.deleted) return Json::object();
    unsigned char b[5];
    randombytes_buf(b, sizeof b);
    std::string code;
    // The alphabet has 32 characters and leaves out I, O, 0 and 1, which are easily confused. As
    // 256 is a multiple of 32, the remainder favours no character: byte 33 gives index 1, a B. An
    // alphabet of another length could lose that evenness.
    for (unsigned char x : b) code += "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"[x % 32];
    // The recovery row holds a hash that ResetPassword checks like a password. Its 3600 seconds
    // must agree with the hour promised in the mail.
    ctx_.store.Execute(sql::InsertRecovery, {a.id, HashPassword(code), ctx_.Now() + 3600.0});
    QueueMail(a.email, "Password recovery",
              "A new password was asked for the account of this address.\n\nRecovery code: " + code +
                  "\n\nThe code is valid for one hour. If you did not ask for it, ignore this mail.");
    return Json::object();
}

Json Accounts::ResetPassword(Call& c) {
    std::string email = Lower(Trim(ArgText(c.body, "Email")));
    std::string code = ArgText(c.body, "Code");
    std::string password = ArgText(c.body, "Password");
    CheckPassword(password);
    auto row = ctx_.store.QueryOne(sql::AccountByEmail, {email});
    if (!row) throw ServiceError(ErrorCode::InvalidEmailOrPassword, "invalid e-mail address or recovery code");
    Account a = Account::FromRow(*row);
    auto rec = ctx_.store.QueryOne(sql::RecoveryOf, {a.id});
    // Once the attempts are used up even the right code is refused, so the limit is tested before
    // the code. An unknown address, a stale code and a wrong one all give the same message.
    if (!rec || Store::Real((*rec)[1]) <= ctx_.Now() || Store::Int((*rec)[2]) >= kRecoveryAttempts)
        throw ServiceError(ErrorCode::InvalidEmailOrPassword, "invalid e-mail address or recovery code");
    if (!VerifyPassword(Store::Text((*rec)[0]), code)) {
        ctx_.store.Execute(sql::CountRecoveryAttempt, {a.id});
        // This refusal comes after a write, the counted attempt, which has to be kept for the
        // limit to work; hence StoredServiceError where the earlier refusals use ServiceError.
        throw StoredServiceError(ErrorCode::InvalidEmailOrPassword, "invalid e-mail address or recovery code");
    }
    ctx_.store.Execute(sql::SetPasswordHash, {HashPassword(password), a.id});
    // Removing the row makes the code good for one reset. Removing the sessions as well signs the
    // player out everywhere, so tokens issued under the old password stop working.
    ctx_.store.Execute(sql::DeleteRecovery, {a.id});
    ctx_.store.Execute(sql::DeleteSessionsOf, {a.id});
    return Json::object();
}

Json Accounts::SendVerificationCode(Call& c) {
    std::string email = Lower(Trim(ArgText(c.body, "Email")));
    if (!ValidEmail(email)) throw ServiceError(ErrorCode::InvalidEmailAddress, "invalid e-mail address");
    // Counted per address, whoever asks, so that nobody can flood a mailbox.
    if (ctx_.store.QueryInt(sql::MailsToSince, {email, std::string(kVerificationSubject), ctx_.Now() - 3600.0}).value_or(0) >=
        kVerificationMails)
        throw ServiceError(ErrorCode::LimitReached, "too many codes were sent to that address; try again later");
    if (c.body.contains("TestCode")) {
        // The account screens' test path: a fixed code, bound, timed and counted like a drawn one.
        if (!ctx_.options.allowTestVerificationCodes)
            throw ServiceError(ErrorCode::NotAllowed, "this service draws every verification code");
        const std::string code = ArgText(c.body, "TestCode");
        if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos)
            throw ServiceError(ErrorCode::InvalidParams, "a verification code has six digits");
        // Stored by the same statement as a drawn code, so CheckVerificationCode treats both
        // alike, but no mail is queued.
        ctx_.store.Execute(sql::PutVerification, {c.player, email, HashPassword(code), ctx_.Now() + 3600.0});
        return Json::object();
    }
    char code[8];
    // Draws 0 to 999999 and pads with zeros, so 42 becomes 000042. The code is compared as text,
    // so the leading zeros count. Eight bytes leave room for six digits and the terminator.
    std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(randombytes_uniform(1000000)));
    ctx_.store.Execute(sql::PutVerification, {c.player, email, HashPassword(code), ctx_.Now() + 3600.0});
    QueueMail(email, kVerificationSubject,
              std::string("Your verification code: ") + code + "\n\nThe code is valid for one hour.");
    return Json::object();
}

Json Accounts::CheckVerificationCode(Call& c) {
    constexpr std::int64_t kAttempts = 5;
    std::string email = Lower(Trim(ArgText(c.body, "Email")));
    std::string code = ArgText(c.body, "Code");
    auto row = ctx_.store.QueryOne(sql::VerificationOf, {c.player, email});
    // An address already proved has an empty hash and nothing left to compare, so it is refused
    // here just like a missing, expired or used-up code.
    if (!row || Store::Text((*row)[0]).empty() || Store::Real((*row)[1]) <= ctx_.Now() || Store::Int((*row)[2]) >= kAttempts)
        throw ServiceError(ErrorCode::InvalidEmailOrPassword, "no valid verification code for that address");
    // A wrong code is an answer, not an error, so that the counted try is stored.
    if (!VerifyPassword(Store::Text((*row)[0]), code)) {
        ctx_.store.Execute(sql::CountVerificationAttempt, {c.player, email});
        // The row was read before this try was counted, hence the extra 1: the first wrong code
        // leaves 5 - 0 - 1 = 4 and the fifth leaves 0, after which the check above refuses.
        return {{"Verified", false}, {"AttemptsLeft", kAttempts - Store::Int((*row)[2]) - 1}};
    }
    // Proved: an empty hash marks the address verified for a registration within the hour.
    ctx_.store.Execute(sql::MarkVerified, {ctx_.Now() + 3600.0, c.player, email});
    return {{"Verified", true}};
}

// The common gate for display names. Length is measured after trimming and in code points, so
// blanks around a name do not help it reach 3 and non-Latin names get the full 25.
void Accounts::ApplyDisplayName(const std::string& player, const std::string& raw) {
    std::string name = Trim(raw);
    std::size_t n = CodePoints(name);
    if (n < 3 || n > 25 || name.find_first_of("\r\n\t") != std::string::npos)
        throw ServiceError(ErrorCode::InvalidParams, "a display name has 3 to 25 characters");
    // The lower-case key serves both the word search and the uniqueness check, so names that
    // differ only in ASCII case collide.
    std::string key = Lower(name);
    // Words from the options are compared as given and must already be lower case to match; those
    // from the store are lowered here.
    std::vector<std::string> words = ctx_.options.bannedWords;
    for (const auto& r : ctx_.store.Query(sql::BannedWords)) words.push_back(Lower(Store::Text(r[0])));
    // A word matches anywhere inside the name, even within a longer word. Empty entries are
    // skipped because an empty string is found in every name and would refuse them all.
    for (const auto& w : words)
        if (!w.empty() && key.find(w) != std::string::npos)
            throw ServiceError(ErrorCode::ProfaneDisplayName, "the display name holds a word that is not allowed");
    // Finding the player's own account is no conflict, so a player can change just the case of the
    // present name.
    if (auto owner = ctx_.store.QueryText(sql::AccountByNameKey, {key}); owner && *owner != player)
        throw ServiceError(ErrorCode::NameNotAvailable, "the display name is taken");
    ctx_.store.Execute(sql::SetDisplayName, {name, key, player});
}

Json Accounts::UpdateDisplayName(Call& c) {
    std::string name = ArgText(c.body, "DisplayName");
    // Free while no charged change was made (first names, generated names) and for a name the
    // operators imposed; otherwise a change goes through "ChangeDisplayName" and its price.
    if (ctx_.UserValue(c.player, "PreviousNameChange") && !ctx_.RequireAccount(c.player).displayName.empty() &&
        Trim(name) != Trim(ctx_.UserValue(c.player, "NewName").value_or("")))
        throw ServiceError(ErrorCode::NotAllowed, "a name change after the first is charged: use ChangeDisplayName");
    ApplyDisplayName(c.player, name);
    // Read back from the store because ApplyDisplayName may have trimmed the name.
    return {{"DisplayName", ctx_.RequireAccount(c.player).displayName}};
}

Json Accounts::ChangeDisplayName(FunctionCall& f) {
    const std::string& p = f.call.player;
    // The first change made here is free, but it still writes PreviousNameChange below, so the
    // next costs kNameChangeCost and the free path in UpdateDisplayName narrows.
    std::int64_t price = ctx_.UserValue(p, "PreviousNameChange") ? kNameChangeCost : 0;
    // The name goes first, so one that is refused throws before any coins are spent.
    ApplyDisplayName(p, ArgText(f.param, "DisplayName"));
    // Called for a price of 0 too, since the answer needs the balance.
    std::int64_t balance = ctx_.SpendCoins(p, price);
    std::string when = ServiceClock::FormatRoundTrip(ctx_.Now());
    ctx_.PutUserValue(p, "PreviousNameChange", when, false);
    // Raised after the value is written and before the answer reads it, so the client receives the
    // version that includes this change.
    ctx_.BumpDataVersion(p);
    f.Log("Display name changed for " + std::to_string(price));
    return {{"DisplayName", ctx_.RequireAccount(p).displayName},
            {"Price", price},
            {"Balance", balance},
            {"PreviousNameChange", when},
            {"DataVersion", ctx_.DataVersion(p)}};
}

Json Accounts::GetPlayerInfo(Call& c) {
    std::string id = ArgTextOr(c.body, "PlayFabId", c.player);
    // An id that is present but empty means the caller, the same as leaving it out.
    if (id.empty()) id = c.player;
    auto a = ctx_.FindAccount(id);
    if (!a) throw ServiceError(ErrorCode::AccountNotFound, "no player with that id");
    bool self = id == c.player;
    return {{"PlayFabId", a->id}, {"InfoResultPayload", records_.Payload(*a, c.body.value("InfoRequest", Json::object()), self)}};
}

}  // namespace backend
