/*
 * Turns a sprite name into a kind with its numbers, and gives each kind's natural shape. Parse
 * starts from Other with the whole name and changes the kind just when the head, the count of
 * parts and the numbers fit, so a malformed name still gives a usable result.
 */
#include "platform/render/art/SpriteName.h"

#include <charconv>
#include <vector>

namespace render {

namespace {

// Empty parts are kept, so the result has at least one entry and Parse can read parts[0]
// unchecked. "Rank/" gives "Rank" and "", which ToInt refuses.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t p = s.find('/', start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

bool ToInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up, which refuses "12x"; numbers too big for an int fail through
    // ec, and "-1" parses but fails the sign test.
    return ec == std::errc() && ptr == s.data() + s.size() && out >= 0;
}

}  // namespace

SpriteName SpriteName::Parse(const std::string& name) {
    SpriteName n;
    if (name.empty()) return n;
    n.kind = Kind::Other;
    n.which = name;
    auto parts = Split(name);
    const std::string& head = parts[0];
    int a = 0, b = 0;
    if (head == "CardFront" && parts.size() == 3 && ToInt(parts[1], a) && ToInt(parts[2], b)) {
        n.kind = Kind::CardFront;
        n.set = a;
        n.index = b;
    } else if (parts.size() == 2 && ToInt(parts[1], a) &&
               (head == "CardBack" || head == "Background" || head == "Rank" || head == "Tier")) {
        n.kind = head == "CardBack" ? Kind::CardBack : head == "Background" ? Kind::Background
                 : head == "Rank"   ? Kind::Rank
                                    : Kind::Tier;
        n.index = a;
    } else if (head == "Picture" && parts.size() == 2 && !parts[1].empty()) {
        n.kind = Kind::Picture;
        n.which = parts[1];
    }
    return n;
}

float SpriteName::Aspect() const {
    switch (kind) {
        case Kind::CardFront:
        case Kind::CardBack: return 5.0f / 7.0f;
        case Kind::Rank:
        case Kind::Tier:
        case Kind::Picture: return 1.0f;
        default: return 0;
    }
}

}  // namespace render
