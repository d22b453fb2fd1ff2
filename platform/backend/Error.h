#pragma once
// A backend request error: code, message, details (key to a list of texts) and a printable report.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace backend {

struct Error {
    int code = 0;
    std::string name;  // short name of the code, e.g. "AccountBanned"
    std::string message;
    std::map<std::string, std::vector<std::string>> details;

    // One printable text: name, code, message and every detail.
    std::string ErrorReport() const;

    nlohmann::json ToJson() const;
    static Error FromJson(const nlohmann::json& j);
    static std::string NameOf(int code);
};

// Thrown by the service logic; becomes the request's error and rolls its transaction back.
class ServiceError : public std::runtime_error {
public:
    ServiceError(int code, std::string message, std::map<std::string, std::vector<std::string>> details = {})
        : std::runtime_error(message), error_{code, Error::NameOf(code), std::move(message), std::move(details)} {}
    const Error& error() const { return error_; }

private:
    Error error_;
};

// Fails the request but keeps what it stored: a counted wrong try must outlast its refusal.
class StoredServiceError : public ServiceError {
public:
    using ServiceError::ServiceError;
};

}  // namespace backend
