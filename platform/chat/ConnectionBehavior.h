#pragma once
// The chat connection as a component: it lives on the object of whoever uses the chat, and when
// it is created it installs its message handler in the app's chat client. Apps derive from it to put
// their own handler in place.
#include "platform/chat/Client.h"
#include "platform/engine/Component.h"

namespace chat {

class ConnectionBehavior : public engine::Component {
public:
    void Awake() override;
    Client& client() const;

protected:
    // Installs the handler the connection uses; the stock one unless overridden.
    virtual void InitConnectorWithMessageHandler();
};

}  // namespace chat
