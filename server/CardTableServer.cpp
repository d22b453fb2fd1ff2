/*
 * Builds the server's services around one backend database and takes them down again. Start opens
 * the database, wires the backend and chat channels to a shared socket server, starts the image
 * server beside it, and adds the mail pump and feedback relay if they are configured. Stop halts
 * both listeners and then releases the parts in dependency order.
 */
#include "server/CardTableServer.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/backend/Directory.h"
#include "platform/backend/OpenStore.h"
#include "platform/backend/Service.h"
#include "platform/chat/BackendDirectory.h"
#include "platform/net/SocketServer.h"
#include "server/BackendCallerIdentity.h"
#include "server/BackendChannel.h"
#include "server/ChatChannel.h"
#include "server/FeedbackRelay.h"
#include "server/ImageServer.h"
#include "server/MailPump.h"

namespace server {

// The stamp is UTC and takes 20 characters, well within the buffer.
void ServerLog(const std::string& line) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s cardtable-server: %s\n", stamp, line.c_str());
}

CardTableServer::CardTableServer(ServerSettings settings) : settings_(std::move(settings)) {}

CardTableServer::~CardTableServer() { Stop(); }

// A second call while running changes nothing and returns true. On failure `error` holds the
// reason and the parts built so far are released.
bool CardTableServer::Start(std::string& error) {
    if (running_) return true;
    try {
        backend_ = std::make_unique<backend::Service>(backend::ServiceOptions{.path = settings_.database});
    } catch (const std::exception& e) {
        error = "cannot open the database " + backend::RedactedSetting(settings_.database) + ": " + e.what();
        return false;
    }
    backend::Directory& directory = backend_->directory();
    net::SocketServerOptions o;
    o.address = settings_.listen;
    o.port = settings_.port;
    o.maxConnections = settings_.maxConnections;
    o.ioThreads = settings_.ioThreads;
    // A networking connection is its backend session's player.
    o.verifySession = [this](const std::string& token, net::SocketServerOptions::SessionAnswer done) {
        backendChannel_->VerifySession(token, std::move(done));
    };
    sockets_ = std::make_unique<net::SocketServer>(o);
    backendChannel_ = std::make_unique<BackendChannel>(*sockets_, *backend_);
    chatDirectory_ = std::make_unique<chat::BackendDirectory>(directory);
    chatChannel_ = std::make_unique<ChatChannel>(*sockets_, *chatDirectory_, chat::ServiceOptions{.clock = chatDirectory_->Clock()});
    callers_ = std::make_unique<BackendCallerIdentity>(directory);
    ImageServerOptions io;
    io.address = settings_.listen;
    io.port = settings_.imagePort;
    io.apiKey = settings_.imageServerKey;
    io.directory = settings_.pictures;
    io.identity = callers_.get();
    images_ = std::make_unique<ImageServer>(io);
    // The sockets are not tried if the image server fails. If the sockets fail, the image server
    // is already running and has to be stopped.
    if (!images_->Start(error) || !sockets_->Start(error)) {
        images_->Stop();
        Release();
        return false;
    }
    // The mail account is the server's: apps never hold it.
    const web::MailAccount mail =
        MailPump::ChooseAccount({settings_.smtpServer, settings_.smtpUser, settings_.smtpPassword}, *backend_);
    if (mail.usable()) mail_ = std::make_unique<MailPump>(*backend_, mail);
    else ServerLog("no mail account set: recovery and verification mails stay queued");
    const FeedbackRelayOptions relay{settings_.feedbackRelay, settings_.feedbackRelayKey};
    if (FeedbackRelay::Usable(relay)) feedback_ = std::make_unique<FeedbackRelay>(*backend_, relay);
    else ServerLog("no feedback relay set (feedback_relay and feedback_relay_key): reports stay in the backend's outbox");
    // Set last: after a failed Start, Stop does nothing, so the failure path cleans up itself.
    running_ = true;
    ServerLog("services listening on " + settings_.listen + ":" + std::to_string(sockets_->Port()) +
              ", the image server on port " + std::to_string(images_->Port()) + ", database " + backend::RedactedSetting(settings_.database));
    return true;
}

// Users go before what they refer to: the images before callers_, the channels before sockets_,
// and the backend last. Keep this order when adding a part.
void CardTableServer::Release() {
    feedback_.reset();
    mail_.reset();
    images_.reset();
    chatChannel_.reset();
    chatDirectory_.reset();
    backendChannel_.reset();
    sockets_.reset();
    callers_.reset();
    backend_.reset();  // closes the database
}

// Clearing the flag first lets the destructor call this again after an explicit stop. Both
// listeners halt before Release destroys the channels.
void CardTableServer::Stop() {
    if (!running_) return;
    running_ = false;
    sockets_->Stop();
    images_->Stop();
    Release();
    ServerLog("services stopped, database closed");
}

// Gives 0 before a successful Start and after Stop.
std::uint16_t CardTableServer::Port() const { return sockets_ ? sockets_->Port() : 0; }

std::uint16_t CardTableServer::ImagePort() const { return images_ ? images_->Port() : 0; }

}  // namespace server
