#pragma once
// The in-process backend service: one object shared by the apps of a process, on a SQLite file
// (or ":memory:"). Each app's client is attached to it and then talks to it as to a remote one.
//
//   backend::Service service({.path = ":memory:"});
//   service.Attach(app);
//   backend::Client::For(app).Call("LoginWithCustomId", ...);
//
// The service locks its own state: clients, the directory and operator calls may come from
// any thread.
#include <functional>
#include <memory>
#include <mutex>

#include "platform/backend/Call.h"
#include "platform/backend/Directory.h"
#include "platform/backend/ServiceOptions.h"

namespace engine {
class App;
}

namespace backend {

class Client;
class ServiceCore;
class Store;

class Service {
public:
    explicit Service(ServiceOptions options = {});
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The client's requests go to this service from now on; `peer` is what a network would
    // tell the service of that caller (its country).
    void Attach(Client& client, Peer peer = {});
    void Attach(engine::App& app, Peer peer = {});

    // Read-only facts for other services (chat, image server); locked.
    Directory& directory();

    // Runs fn on the service's logic under its lock (operator actions, test setup).
    void Locked(const std::function<void(ServiceCore&)>& fn);
    // Moves the service's clock.
    void AdvanceClock(double seconds);
    double Now();

    // The store, for test hooks (forced failures).
    Store& store();

private:
    struct Impl;
    class Link;
    class LockedDirectory;
    std::shared_ptr<Impl> impl_;
    std::unique_ptr<Directory> directory_;
};

}  // namespace backend
