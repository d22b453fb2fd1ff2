#pragma once
namespace net {

// Who runs a remote call.
enum class RpcTarget {
    All,           // the sender at once, every other member when the server relays it
    Others,        // every other member, in server order
    MasterClient,  // whoever is master when the server relays it (possibly the sender)
    AllViaServer,  // every member, the sender included, in one server order
};

}  // namespace net
