#pragma once
// Accounts and sign-in: e-mail and custom-id sign-in, registration, username and password on a
// guest, contact e-mail, recovery mail, display names, sessions, the combined profile.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/PlayerRecords.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class Accounts {
public:
    explicit Accounts(ServiceContext& ctx) : ctx_(ctx), records_(ctx) {}
    void Register(HandlerTable& table);
    void RegisterFunctions(FunctionTable& functions);

    // The charged display-name change: free while the account holds no "PreviousNameChange".
    static constexpr std::int64_t kNameChangeCost = 3000;
    // Wrong codes a recovery code takes before it is void.
    static constexpr std::int64_t kRecoveryAttempts = 5;
    // Verification mails to one address within an hour.
    static constexpr std::int64_t kVerificationMails = 3;

    // The player of a live session, or NotSignedIn / AccountBanned / AccountDeleted.
    std::string PlayerOfToken(const std::string& token);
    std::optional<std::string> TryPlayerOfToken(const std::string& token, double* expires = nullptr);

    // A new account (ids, starting data); `customId` and `email` may be empty.
    Account Create(const std::string& customId, const std::string& email, const std::string& passwordHash,
                   const std::string& country);
    std::string HashPassword(const std::string& password) const;
    static bool VerifyPassword(const std::string& hash, const std::string& password);
    static bool ValidEmail(const std::string& email);
    // Checks and applies a display name (uniqueness without case, banned words).
    void ApplyDisplayName(const std::string& player, const std::string& name);
    void QueueMail(const std::string& to, const std::string& subject, const std::string& body);

private:
    Json Login(Account account, bool created, const Json& info, const Peer& peer);
    void RefuseUnusable(const Account& a);
    Json LoginWithEmail(Call& c);
    Json LoginWithCustomId(Call& c);
    Json RegisterUser(Call& c);
    Json AddUsernamePassword(Call& c);
    Json AddOrUpdateContactEmail(Call& c);
    Json SendAccountRecoveryEmail(Call& c);
    Json ResetPassword(Call& c);
    Json SendVerificationCode(Call& c);
    Json CheckVerificationCode(Call& c);
    Json UpdateDisplayName(Call& c);
    Json ChangeDisplayName(FunctionCall& f);
    Json GetPlayerInfo(Call& c);

    ServiceContext& ctx_;
    PlayerRecords records_;
    unsigned logins_ = 0;
};

}  // namespace backend
