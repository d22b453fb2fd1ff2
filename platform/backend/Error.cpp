/*
 * Turns request errors into names, printable text and JSON, and reads them back from JSON. NameOf
 * supplies the name wherever an error has none, so the report and both JSON directions agree on
 * it. Reading fills in missing fields and drops details it cannot use.
 */
#include "platform/backend/Error.h"

#include <nlohmann/json.hpp>

#include "platform/backend/ErrorCode.h"

namespace backend {

// A code without a case here still gets a distinct name, for example 1999 gives "Error1999". A new
// constant in ErrorCode.h needs its own case to be shown by name.
std::string Error::NameOf(int code) {
    using namespace ErrorCode;
    switch (code) {
        case InvalidParams: return "InvalidParams";
        case AccountNotFound: return "AccountNotFound";
        case AccountBanned: return "AccountBanned";
        case InvalidEmailAddress: return "InvalidEmailAddress";
        case EmailAddressNotAvailable: return "EmailAddressNotAvailable";
        case InvalidPassword: return "InvalidPassword";
        case AccountAlreadyLinked: return "AccountAlreadyLinked";
        case NameNotAvailable: return "NameNotAvailable";
        case NotSignedIn: return "NotSignedIn";
        case NotAllowed: return "NotAllowed";
        case InsufficientFunds: return "InsufficientFunds";
        case WrongPrice: return "WrongPrice";
        case ItemNotFound: return "ItemNotFound";
        case PlayerNotFound: return "PlayerNotFound";
        case LimitReached: return "LimitReached";
        case UnknownOperation: return "UnknownOperation";
        case ServiceUnavailable: return "ServiceUnavailable";
        case InvalidEmailOrPassword: return "InvalidEmailOrPassword";
        case OverLimit: return "OverLimit";
        case ProfaneDisplayName: return "ProfaneDisplayName";
        case GroupNotFound: return "GroupNotFound";
        case AccountDeleted: return "AccountDeleted";
        case BlockedByGroup: return "BlockedByGroup";
        case AlreadyMember: return "AlreadyMember";
        case NoSuchApplication: return "NoSuchApplication";
        case GroupNameNotAvailable: return "GroupNameNotAvailable";
        case InternalError: return "InternalError";
        default: return "Error" + std::to_string(code);
    }
}

std::string Error::ErrorReport() const {
    std::string out = (name.empty() ? NameOf(code) : name) + " (" + std::to_string(code) + "): " + message;
    // Each detail goes on its own line with its texts after the key. A ban with the key "cheating"
    // and one expiry prints "cheating: " followed by that expiry.
    for (const auto& [key, texts] : details) {
        out += "\n" + key + ":";
        for (const auto& t : texts) out += " " + t;
    }
    return out;
}

nlohmann::json Error::ToJson() const {
    nlohmann::json j{{"Code", code}, {"Error", name.empty() ? NameOf(code) : name}, {"Message", message}};
    // Details is left out when empty; FromJson treats its absence as no details.
    if (!details.empty()) j["Details"] = details;
    return j;
}

Error Error::FromJson(const nlohmann::json& j) {
    Error e;
    // An answer that is not an object still yields a usable error, InternalError, so the caller
    // has a code to act on.
    if (!j.is_object()) {
        e.code = ErrorCode::InternalError;
        e.name = NameOf(e.code);
        e.message = "malformed error";
        return e;
    }
    e.code = j.value("Code", ErrorCode::InternalError);
    // The name falls back to the one for the code just read, so code must be set first.
    e.name = j.value("Error", NameOf(e.code));
    e.message = j.value("Message", std::string());
    if (auto it = j.find("Details"); it != j.end() && it->is_object())
        for (auto& [k, v] : it->items()) {
            // The entry is made before the value is checked, so a key whose value is not an array
            // survives with an empty list. Elements that are not strings are skipped.
            auto& list = e.details[k];
            if (v.is_array())
                for (auto& t : v)
                    if (t.is_string()) list.push_back(t.get<std::string>());
        }
    return e;
}

}  // namespace backend
