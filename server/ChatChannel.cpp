/*
 * Joins two sets of connection ids, the socket server's and the chat core's. A chat frame from a
 * socket goes to the core under its chat id, and what the core has to say comes back through Send
 * and Close and is looked up the other way. The two maps hold the same pairs, one for each
 * direction, so a pair has to be added to and erased from both together.
 */
#include "server/ChatChannel.h"

#include "platform/chat/SocketTransport.h"

namespace server {

ChatChannel::ChatChannel(net::SocketServer& sockets, chat::Directory& directory, chat::ServiceOptions options)
    : sockets_(sockets), core_(*this, directory, std::move(options)) {
    sockets_.AddChannel(net::FrameKind::Chat, *this);
}

// The chat id is opened on a connection's first chat frame, so a socket without one has no entry
// here.
bool ChatChannel::Receive(net::ConnId conn, const std::vector<std::uint8_t>& body) {
    auto it = chatOf_.find(conn);
    if (it == chatOf_.end()) {
        chat::ConnId c = core_.Open();
        it = chatOf_.emplace(conn, c).first;
        socketOf_[c] = conn;
    }
    core_.Receive(it->second, body);
    return true;
}

// The pair goes before the core hears of the loss, so a frame it sends to this id meanwhile finds
// no socket and is dropped.
void ChatChannel::Closed(net::ConnId conn) {
    auto it = chatOf_.find(conn);
    if (it == chatOf_.end()) return;
    chat::ConnId c = it->second;
    chatOf_.erase(it);
    socketOf_.erase(c);
    core_.Lost(c);
}

std::vector<std::uint8_t> ChatChannel::Goodbye(bool shutdown) const {
    return chat::SocketTransport::GoodbyeBody(shutdown ? chat::CloseReason::ServerShutdown
                                                       : chat::CloseReason::ConnectionLost);
}

void ChatChannel::Send(chat::ConnId conn, std::vector<std::uint8_t> frame) {
    auto it = socketOf_.find(conn);
    if (it != socketOf_.end()) sockets_.SendOn(it->second, net::FrameKind::Chat, std::move(frame));
}

void ChatChannel::Close(chat::ConnId conn, chat::CloseReason reason) {
    auto it = socketOf_.find(conn);
    if (it == socketOf_.end()) return;
    net::ConnId socket = it->second;
    // Forgotten first: the socket's end must not come back here as a loss.
    socketOf_.erase(it);
    chatOf_.erase(socket);
    sockets_.EndOn(socket, chat::SocketTransport::GoodbyeBody(reason));
}

}  // namespace server
