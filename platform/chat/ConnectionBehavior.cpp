/*
 * Installs a fresh stock handler in the owning app's client on Awake, replacing the current one;
 * overriding the virtual method changes which.
 */
#include "platform/chat/ConnectionBehavior.h"

#include "platform/engine/GameObject.h"

namespace chat {

void ConnectionBehavior::Awake() { InitConnectorWithMessageHandler(); }

Client& ConnectionBehavior::client() const { return Client::For(gameObject()->app()); }

void ConnectionBehavior::InitConnectorWithMessageHandler() { client().SetMessageHandler(std::make_unique<MessageHandler>()); }

}  // namespace chat
