#include "server/CardTableServer.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/net/SocketServer.h"
#include "server/ImageServer.h"

namespace server {

void ServerLog(const std::string& line) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s cardtable-server: %s\n", stamp, line.c_str());
}

CardTableServer::CardTableServer(ServerSettings settings) : settings_(std::move(settings)) {
    net::SocketServerOptions o;
    o.address = settings_.listen;
    o.port = settings_.port;
    o.maxConnections = settings_.maxConnections;
    sockets_ = std::make_unique<net::SocketServer>(o);
    ImageServerOptions io;
    io.address = settings_.listen;
    io.port = settings_.imagePort;
    io.apiKey = settings_.imageServerKey;
    io.directory = settings_.pictures;
    images_ = std::make_unique<ImageServer>(io);
}

CardTableServer::~CardTableServer() { Stop(); }

bool CardTableServer::Start(std::string& error) {
    if (running_) return true;
    if (!images_->Start(error)) return false;
    if (!sockets_->Start(error)) {
        images_->Stop();
        return false;
    }
    running_ = true;
    ServerLog("services listening on " + settings_.listen + ":" + std::to_string(sockets_->Port()) +
              ", the image server on port " + std::to_string(images_->Port()));
    return true;
}

void CardTableServer::Stop() {
    if (!running_) return;
    running_ = false;
    sockets_->Stop();
    images_->Stop();
    ServerLog("services stopped");
}

std::uint16_t CardTableServer::Port() const { return sockets_->Port(); }

std::uint16_t CardTableServer::ImagePort() const { return images_->Port(); }

}  // namespace server
