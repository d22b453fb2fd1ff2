#pragma once
#include <string>
#include <vector>

#include "platform/net/Player.h"
#include "platform/net/Value.h"

namespace net {

// One remote call as it reaches a receiver.
struct RpcCall {
    std::string Name;
    std::vector<Value> Args;
    Player Sender;  // the sending member as the receiver knows it at delivery

    // The argument at i; null when there is none.
    const Value& Arg(std::size_t i) const {
        static const Value null;
        return i < Args.size() ? Args[i] : null;
    }
};

}  // namespace net
