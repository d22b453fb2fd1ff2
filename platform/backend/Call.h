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

// One run of a server function: the request, its argument, the log lines it returns.
struct FunctionCall {
    Call& call;
    const Json& param;
    Json logs = Json::array();
    void Log(const std::string& message) { logs.push_back({{"Level", "Info"}, {"Message", message}}); }
};

using Function = std::function<Json(FunctionCall&)>;

// A function's own failure, answered as its result's Error (the request itself succeeds). Thrown
// before the function stores anything.
class ScriptError : public std::runtime_error {
public:
    ScriptError(std::string name, const std::string& message) : std::runtime_error(message), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class FunctionTable {
public:
    void Add(const std::string& name, Function fn) { table_[name] = std::move(fn); }
    const Function* Find(const std::string& name) const {
        auto it = table_.find(name);
        return it == table_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Function> table_;
};

// Argument readers: a missing or mistyped field is InvalidParams.
std::string ArgText(const Json& body, const char* key);
std::string ArgTextOr(const Json& body, const char* key, const std::string& fallback);
long long ArgInt(const Json& body, const char* key);
long long ArgIntOr(const Json& body, const char* key, long long fallback);
bool ArgBoolOr(const Json& body, const char* key, bool fallback);

}  // namespace backend
