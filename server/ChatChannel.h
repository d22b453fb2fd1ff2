#pragma once
// The chat service on the server's socket port: chat frames of each connection go to one chat
// ServiceCore, which signs the connection in with its backend session token and takes every
// sender from that session.
#include <map>

#include "platform/chat/ServiceCore.h"
#include "platform/net/SocketServer.h"

namespace server {

class ChatChannel final : public net::SocketServer::Channel, chat::ServiceCore::Output {
public:
    // Add it to the server before the server starts.
    ChatChannel(net::SocketServer& sockets, chat::Directory& directory, chat::ServiceOptions options = {});

    bool Receive(net::ConnId conn, const std::vector<std::uint8_t>& body) override;
    void Closed(net::ConnId conn) override;
    std::vector<std::uint8_t> Goodbye(bool shutdown) const override;

    // On the server thread (SocketServer::Run).
    chat::ServiceCore& core() { return core_; }

private:
    void Send(chat::ConnId conn, std::vector<std::uint8_t> frame) override;
    void Close(chat::ConnId conn, chat::CloseReason reason) override;

    net::SocketServer& sockets_;
    chat::ServiceCore core_;
    std::map<net::ConnId, chat::ConnId> chatOf_;
    std::map<chat::ConnId, net::ConnId> socketOf_;
};

}  // namespace server
