#pragma once
// A friend entry's tags, stored as one comma-separated text per (owner, other) pair.
#include <string>
#include <vector>

namespace backend {

struct FriendTags {
    static std::vector<std::string> Split(const std::string& stored);
    static std::string Join(const std::vector<std::string>& tags);
    static bool Has(const std::string& stored, const std::string& tag);
};

}  // namespace backend
