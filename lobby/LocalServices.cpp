/*
 * Creates the backend, chat and networking services and connects apps to them. Chat and the
 * networking session check both read the backend's directory, so the backend is created first and,
 * by member order, destroyed last.
 */
#include "lobby/LocalServices.h"

#include "platform/backend/Backend.h"
#include "platform/chat/BackendDirectory.h"
#include "platform/chat/Chat.h"
#include "platform/engine/App.h"
#include "platform/net/Net.h"

LocalServices::LocalServices(backend::ServiceOptions backendOptions)
    : backend_(std::make_unique<backend::Service>(std::move(backendOptions))) {
    chatDirectory_ = std::make_unique<chat::BackendDirectory>(backend_->directory());
    chat::ServiceOptions chatOptions;
    chatOptions.clock = chatDirectory_->Clock();
    chat_ = std::make_unique<chat::Service>(*chatDirectory_, chatOptions);
    net_ = std::make_unique<net::Service>();
    backend::Directory* facts = &backend_->directory();
    // A token without a session yields no player; otherwise the session's player id is returned.
    net_->RequireSessions({.verify = [facts](const std::string& token) -> std::optional<std::string> {
        auto session = facts->VerifyToken(token);
        if (!session) return std::nullopt;
        return session->playerId;
    }});
}

// Defined here because the unique_ptr members need complete types to delete.
LocalServices::~LocalServices() = default;

void LocalServices::Attach(engine::App& app) {
    backend_->Attach(app);
    chat_->Attach(app);
    engine::App* a = &app;
    // The ticket is fetched on demand, so signing in after Attach still works.
    net_->Attach(net::Client::For(app), [a] { return backend::Client::For(*a).SessionTicket(); });
}
