/*
 * Looks up, merges, filters and prints property tables, with null marking a removal.
 */
#include "platform/net/Hashtable.h"

namespace net {

const Value& Hashtable::Get(const std::string& key) const {
    // One lasting null, so an absent key can still yield a reference.
    static const Value null;
    auto it = find(key);
    return it == end() ? null : it->second;
}

void Hashtable::Merge(const Hashtable& changes) {
    for (const auto& [k, v] : changes) {
        // {a=1, b=2} merged with {a=null, c=3} gives {b=2, c=3}.
        if (v.IsNull()) erase(k);
        else (*this)[k] = v;
    }
}

Hashtable Hashtable::WithoutNulls() const {
    Hashtable out;
    for (const auto& [k, v] : *this)
        if (!v.IsNull()) out.emplace(k, v);
    return out;
}

std::string Hashtable::ToString() const {
    std::string s = "{";
    bool first = true;
    for (const auto& [k, v] : *this) {
        if (!first) s += ", ";
        first = false;
        s += k + "=" + v.ToString();
    }
    return s + "}";
}

}  // namespace net
