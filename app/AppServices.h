#pragma once
// Where the app's services live: with a server address ("HOST:PORT", from --server or the local
// setting "server" / CARDTABLE_SERVER) the networking, backend and chat clients talk to that
// `cardtable-server` over TCP, the networking connection signed in with the backend session;
// without one an in-process networking service of this app serves it, so the app runs alone.
#include <memory>
#include <string>

namespace engine {
class App;
}
namespace net {
class Service;
}

namespace app {

class AppServices {
public:
    // `server` empty: the local setting decides, else the embedded service.
    AppServices(engine::App& app, const std::string& server);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    bool remote() const { return remote_; }
    // Set when the address does not read as HOST:PORT (the embedded service is used then).
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<net::Service> embedded_;
    bool remote_ = false;
    std::string error_;
};

}  // namespace app
