#pragma once
// An Asio event loop on a thread of its own, for the sockets of the service clients and servers.
// Handlers run one at a time on that thread.
#include <memory>

namespace asio {
class io_context;
}

namespace net {

class IoThread {
public:
    IoThread();
    // Stops the loop and joins its thread; must not run on that thread.
    ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    asio::io_context& context();
    // One loop shared by the clients of this process while any of them holds it.
    static std::shared_ptr<IoThread> Shared();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
