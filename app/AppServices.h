#pragma once
// Where the app's services live: with a server address ("HOST:PORT", from --server or the local
// setting "server" / CARDTABLE_SERVER) the networking, backend and chat clients talk to that
// `cardtable-server` over TCP, the networking connection signed in with the backend session;
// without one the app runs its own services in process (LocalServices): the backend on
// `backendPath` (a file under the user's data folder for a window, ":memory:" for tools and
// tests), the chat service and the networking service, so the app runs alone.
#include <memory>
#include <string>

namespace engine {
class App;
}
class LocalServices;

namespace app {

class AppServices {
public:
    // `server` empty: the local setting decides, else the embedded service.
    AppServices(engine::App& app, const std::string& server, const std::string& backendPath = ":memory:");
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    bool remote() const { return remote_; }
    // Set when the address does not read as HOST:PORT (the embedded service is used then).
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<LocalServices> embedded_;
    bool remote_ = false;
    std::string error_;
};

}  // namespace app
