#pragma once
// Friends: one tag list per (owner, other) pair, seen from the owner's side ("sender",
// "receiver", "confirmed", "ban", "banned_by", "pin"). Requests, acceptance, removal and bans are
// server functions that write both sides; the client itself may only set "confirmed" and "pin" on
// an entry that is already confirmed.
#include <string>
#include <vector>

#include "platform/backend/Call.h"
#include "platform/backend/ServiceContext.h"

namespace backend {

class Friends {
public:
    explicit Friends(ServiceContext& ctx) : ctx_(ctx) {}
    void Register(HandlerTable& table, FunctionTable& functions);

    static constexpr int kLimit = 100;
    static constexpr int kLimitVip = 400;
    int Limit(const std::string& player);

private:
    std::vector<std::string> Tags(const std::string& owner, const std::string& other);
    void Put(const std::string& owner, const std::string& other, const std::vector<std::string>& tags);
    std::string Target(FunctionCall& f, const char* key);
    int Count(const std::string& owner, const char* tagA, const char* tagB = nullptr);

    Json GetFriendsList(Call& c);
    Json SetFriendTags(Call& c);
    Json SendFriendRequest(FunctionCall& f);
    Json AcceptFriendRequest(FunctionCall& f);
    Json DenyFriendRequest(FunctionCall& f);
    Json BanRequest(FunctionCall& f);

    ServiceContext& ctx_;
};

}  // namespace backend
