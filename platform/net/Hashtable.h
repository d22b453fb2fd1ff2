#pragma once
// Custom properties of a room or a player: text keys to values, in key order. In a table of
// changes a null value means "remove this key".
#include <map>
#include <string>

#include "platform/net/Value.h"

namespace net {

class Hashtable : public std::map<std::string, Value> {
public:
    using std::map<std::string, Value>::map;

    // The key is present (in a table of changes: also when it is being removed).
    bool Contains(const std::string& key) const { return find(key) != end(); }
    // The value under key; null when absent.
    const Value& Get(const std::string& key) const;
    // Applies a table of changes: null values remove their keys, the others are set.
    void Merge(const Hashtable& changes);
    // The same table without null values.
    Hashtable WithoutNulls() const;
    // For logs: "{a=1, b=text}".
    std::string ToString() const;
};

}  // namespace net
