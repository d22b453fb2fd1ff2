/*
 * Decides once, at construction, whether the app's three clients talk to a remote server or to
 * services inside the process. An address passed in wins over the local setting. If one parses,
 * all three clients get socket transports with the same options and nothing embedded is created;
 * otherwise the embedded services are attached.
 */
#include "app/AppServices.h"

#include "lobby/LocalServices.h"
#include "platform/backend/Backend.h"
#include "platform/backend/SocketTransport.h"
#include "platform/chat/Chat.h"
#include "platform/chat/SocketTransport.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/net/Net.h"
#include "platform/net/SocketTransport.h"
#include "platform/web/LocalSettings.h"

namespace app {

AppServices::AppServices(engine::App& app, const std::string& server, const std::string& backendPath) {
    std::string address = server;
    if (address.empty()) address = web::LocalSettings::Get("CARDTABLE_SERVER", "server").value_or("");
    if (!address.empty()) {
        if (auto parsed = net::SocketAddress::Parse(address)) {
            net::SocketLinkOptions o;
            o.address = *parsed;
            // The ticket callback keeps this plain pointer, so the app must outlive the networking
            // transport.
            engine::App* a = &app;
            backend::Client::For(app).SetTransport(std::make_unique<backend::SocketTransport>(o));
            chat::Client::For(app).SetTransport(std::make_unique<chat::SocketTransport>(o));
            // Each networking connection signs in with the backend session of the moment.
            net::Client::For(app).SetTransport(std::make_unique<net::SocketTransport>(
                o, [a] { return backend::Client::For(*a).SessionTicket(); }));
            remote_ = true;
            return;
        }
        error_ = "the server address " + address + " is not HOST:PORT";
    }
    backend::ServiceOptions options;
    options.path = backendPath;
    embedded_ = std::make_unique<LocalServices>(options);
    embedded_->Attach(app);
}

// Defined here because the header only declares LocalServices, and unique_ptr needs the complete
// type to delete it.
AppServices::~AppServices() = default;

}  // namespace app
