#pragma once
#include <stdexcept>
#include <string>

namespace pgsql {

// A failed connection or statement, with the server's SQLSTATE code when it sent one.
class Error : public std::runtime_error {
public:
    Error(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}

    const std::string& sqlState() const { return sqlState_; }
    // Another transaction got in the way (serialization failure, deadlock): running the whole
    // transaction again is expected to succeed.
    bool IsConflict() const { return sqlState_ == "40001" || sqlState_ == "40P01"; }

private:
    std::string sqlState_;
};

}  // namespace pgsql
