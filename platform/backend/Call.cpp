#include "platform/backend/Call.h"

#include "platform/backend/Error.h"
#include "platform/backend/ErrorCode.h"

namespace backend {

namespace {
[[noreturn]] void Bad(const char* key, const char* want) {
    throw ServiceError(ErrorCode::InvalidParams, std::string("argument ") + key + " must be " + want);
}
}  // namespace

std::string ArgText(const Json& body, const char* key) {
    auto it = body.is_object() ? body.find(key) : body.end();
    if (it == body.end() || !it->is_string()) Bad(key, "a text");
    return it->get<std::string>();
}

std::string ArgTextOr(const Json& body, const char* key, const std::string& fallback) {
    auto it = body.is_object() ? body.find(key) : body.end();
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_string()) Bad(key, "a text");
    return it->get<std::string>();
}

long long ArgInt(const Json& body, const char* key) {
    auto it = body.is_object() ? body.find(key) : body.end();
    if (it == body.end() || !it->is_number_integer()) Bad(key, "a whole number");
    return it->get<long long>();
}

long long ArgIntOr(const Json& body, const char* key, long long fallback) {
    auto it = body.is_object() ? body.find(key) : body.end();
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_number_integer()) Bad(key, "a whole number");
    return it->get<long long>();
}

bool ArgBoolOr(const Json& body, const char* key, bool fallback) {
    auto it = body.is_object() ? body.find(key) : body.end();
    if (it == body.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) Bad(key, "true or false");
    return it->get<bool>();
}

}  // namespace backend
