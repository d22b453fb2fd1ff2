#pragma once
// One request as the service logic sees it, and the table that routes operations to handlers.
#include <functional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace backend {

using Json = nlohmann::json;

// What the transport knows of the caller.
struct Peer {
    std::string country;  // ISO country code of the caller's address; empty when unknown
};

struct Call {
    const Json& body;
    std::string player;  // from the session token; empty for the sign-in operations
    Peer peer;
};

using Handler = std::function<Json(Call&)>;

class HandlerTable {
public:
    struct Entry {
        bool needsSession = true;
        Handler handler;
    };
    void Add(const std::string& op, Handler handler, bool needsSession = true) {
        table_[op] = Entry{needsSession, std::move(handler)};
    }
    const Entry* Find(const std::string& op) const {
        auto it = table_.find(op);
        return it == table_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Entry> table_;
};

// Argument readers: a missing or mistyped field is InvalidParams.
std::string ArgText(const Json& body, const char* key);
std::string ArgTextOr(const Json& body, const char* key, const std::string& fallback);
long long ArgInt(const Json& body, const char* key);
long long ArgIntOr(const Json& body, const char* key, long long fallback);
bool ArgBoolOr(const Json& body, const char* key, bool fallback);

}  // namespace backend
