#pragma once
// The server functions ("ExecuteFunction" {FunctionName, FunctionParameter}): what a client must
// not decide runs here. Prices, refunds and grants are computed by the service; every grant is
// paid once per reason; a function acts only on the caller's own account.
//
// Answer: {FunctionName, FunctionResult, Logs [{Level, Message}], Error? {Error, Message}}. A
// refusal of authority (another player's account, a moderator's function) is a request error.
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class Leaderboards;

class ServerFunctions {
public:
    ServerFunctions(ServiceContext& ctx, Leaderboards& boards) : ctx_(ctx), boards_(boards) {}
    void Register(HandlerTable& table);
    // Areas add their own functions here.
    FunctionTable& functions() { return functions_; }

    static constexpr std::int64_t kWelcomeBonus = 2000;
    static constexpr std::int64_t kReferralBonus = 500;
    static constexpr std::int64_t kPictureCost = 1000;
    static constexpr std::int64_t kPictureCostVip = 500;

private:
    Json Execute(Call& c);
    // VIP and coins
    Json PurchaseVIP(FunctionCall& f);
    Json CancelVIP(FunctionCall& f);
    Json ConsumeVIP(FunctionCall& f);
    Json ConsumeCoinpack(FunctionCall& f);
    Json ClaimWelcomeBonus(FunctionCall& f);
    Json ClaimDailyReward(FunctionCall& f);
    Json ClaimLeaguePrize(FunctionCall& f);
    Json ReferPrize(FunctionCall& f);
    // pictures
    Json SubmitProfilePicture(FunctionCall& f);
    Json DeleteProfilePicture(FunctionCall& f);
    Json DecideProfilePicture(FunctionCall& f);
    // the account
    Json GetPlayerMedals2(FunctionCall& f);
    Json DeletePlayer(FunctionCall& f);
    Json CancelDeletePlayer(FunctionCall& f);
    Json TransferAccountRequest(FunctionCall& f);
    Json TransferAccount(FunctionCall& f);

    ServiceContext& ctx_;
    Leaderboards& boards_;
    FunctionTable functions_;
};

}  // namespace backend
