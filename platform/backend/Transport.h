#pragma once
// The client's side of the road to the backend service: carries request frames there and reply
// frames back. The in-process service gives one per attached client; a socket transport can take
// its place without the client noticing.
#include <string>
#include <vector>

namespace backend {

class Transport {
public:
    virtual ~Transport() = default;
    // Hands one request frame towards the service; false when it cannot go (no connection).
    virtual bool Send(std::string frame) = 0;
    // Reply frames that have arrived, in arrival order.
    virtual std::vector<std::string> Poll() = 0;
};

}  // namespace backend
