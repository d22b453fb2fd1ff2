/*
 * Turns the stored text into a tag list and back; reading drops empty pieces and repeats, so
 * "a,,b,a" gives a and b.
 */
#include "platform/backend/FriendTags.h"

#include <algorithm>
#include <sstream>

namespace backend {

std::vector<std::string> FriendTags::Split(const std::string& stored) {
    std::vector<std::string> out;
    std::stringstream ss(stored);
    std::string t;
    while (std::getline(ss, t, ','))
        if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    return out;
}

// Repeats are kept and a comma inside a tag is not escaped, so Split would read it as two tags.
std::string FriendTags::Join(const std::vector<std::string>& tags) {
    std::string out;
    for (const auto& t : tags) {
        if (t.empty()) continue;
        if (!out.empty()) out += ',';
        out += t;
    }
    return out;
}

bool FriendTags::Has(const std::string& stored, const std::string& tag) {
    auto tags = Split(stored);
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace backend
