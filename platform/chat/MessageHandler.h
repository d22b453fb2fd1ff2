#pragma once
// Decides what the client does with each kind of service message. The client runs the handler's
// action for a message and then hands the message to the subscribers of its kind. The stock
// handler here joins what the welcome offers and follows joins, leaves, kicks and bans; an app
// derives from it to put its own actions in the table.
#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "platform/chat/Protocol.h"

namespace chat {

class Client;

class MessageHandler {
public:
    virtual ~MessageHandler() = default;

    // Binds the handler to its client and fills the table.
    void Attach(Client& connector);
    // The protocol's own messages (welcome, sign-in failure, user name, refusals) are dealt with
    // here; every other kind goes to its table entry, and a kind without one is logged.
    void Handle(const wire::Event& e);

    Client& connector() const { return *connector_; }
    // The user the service signed in (the backend player id) and the chat user name it accepted.
    const std::string& UniqueUserId() const { return uniqueUserId_; }
    const std::string& UserName() const { return userName_; }

protected:
    virtual void RegisterHandlers();
    // Each accepted connection, the first and every reconnection.
    virtual void OnServerWelcome(const wire::EvWelcome& welcome);

    template <class Ev>
    void On(std::function<void(const Ev&)> action) {
        handlers_[wire::Event(Ev{}).index()] = [action = std::move(action)](const wire::Event& e) {
            action(std::get<Ev>(e));
        };
    }
    // An entry that does nothing: the kind is accepted silently.
    template <class Ev>
    void Ignore() {
        handlers_[wire::Event(Ev{}).index()] = [](const wire::Event&) {};
    }
    void ClearHandlers() { handlers_.clear(); }

private:
    Client* connector_ = nullptr;
    std::string uniqueUserId_, userName_;
    std::map<std::size_t, std::function<void(const wire::Event&)>> handlers_;
};

}  // namespace chat
