#pragma once
// The backend service's logic, apart from how requests travel: one request frame in, its reply
// frame out. Each request runs in one store transaction, so a refused or failed request stores
// nothing. The caller's identity always comes from the session token of the frame.
//
// Frames are JSON: {"Id": n, "Op": name, "Token": session, "Body": {...}} in,
// {"Id": n, "Result": {...}} or {"Id": n, "Error": {Code, Error, Message, Details}} out.
// One call at a time (the owner serialises).
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/Call.h"
#include "platform/backend/Directory.h"
#include "platform/backend/ServiceClock.h"
#include "platform/backend/ServiceContext.h"
#include "platform/backend/ServiceOptions.h"
#include "platform/backend/Store.h"

namespace backend {

class Accounts;
class PlayerData;
class Leaderboards;
class Economy;
class Friends;
class Groups;
class ServerFunctions;
class Admin;
class SeasonJob;

class ServiceCore {
public:
    // The store must outlive the core. Brings its schema up to date.
    ServiceCore(Store& store, ServiceOptions options = {});
    ~ServiceCore();
    ServiceCore(const ServiceCore&) = delete;
    ServiceCore& operator=(const ServiceCore&) = delete;

    std::string Receive(const std::string& frame, const Peer& peer = {});
    Json Handle(const Json& request, const Peer& peer = {});

    ServiceClock& clock() { return clock_; }
    // Moves the clock and keeps the move across restarts.
    void AdvanceClock(double seconds);
    void SetClock(double time);

    Store& store() { return store_; }
    ServiceContext& context() { return ctx_; }
    Directory& directory() { return *directory_; }
    Admin& admin() { return *admin_; }
    Accounts& accounts() { return *accounts_; }
    Leaderboards& leaderboards() { return *leaderboards_; }
    // Ends the league season when its end has come (every request checks first), or now.
    void RunSeasonJob(bool force = false);
    const ServiceOptions& options() const { return options_; }

    static constexpr int kSchemaVersion = 6;
    int SchemaVersion();

private:
    void Migrate();

    Store& store_;
    ServiceOptions options_;
    ServiceClock clock_;
    ServiceContext ctx_;
    HandlerTable handlers_;
    std::unique_ptr<Accounts> accounts_;
    std::unique_ptr<PlayerData> data_;
    std::unique_ptr<Leaderboards> leaderboards_;
    std::unique_ptr<SeasonJob> season_;
    std::unique_ptr<Economy> economy_;
    std::unique_ptr<ServerFunctions> functions_;
    std::unique_ptr<Friends> friends_;
    std::unique_ptr<Groups> groups_;
    std::optional<double> seasonEnd_;
    std::unique_ptr<Admin> admin_;
    std::unique_ptr<Directory> directory_;
};

}  // namespace backend
