#pragma once
// The services an app plays on when it runs alone: the game backend (a SQLite file, or ":memory:"),
// the chat service on the backend's facts and clock, and the networking service, which takes
// each connection's player from its backend session. Apps attached here sign in to the backend
// and their chat and networking connections speak as that player.
#include <memory>

#include "platform/backend/ServiceOptions.h"

namespace engine {
class App;
}
namespace backend {
class Service;
}
namespace chat {
class BackendDirectory;
class Service;
}  // namespace chat
namespace net {
class Service;
}

class LocalServices {
public:
    explicit LocalServices(backend::ServiceOptions backendOptions);
    ~LocalServices();
    LocalServices(const LocalServices&) = delete;
    LocalServices& operator=(const LocalServices&) = delete;

    void Attach(engine::App& app);

    backend::Service& backend() { return *backend_; }
    chat::Service& chat() { return *chat_; }
    net::Service& net() { return *net_; }

private:
    std::unique_ptr<backend::Service> backend_;
    std::unique_ptr<chat::BackendDirectory> chatDirectory_;
    std::unique_ptr<chat::Service> chat_;
    std::unique_ptr<net::Service> net_;
};
