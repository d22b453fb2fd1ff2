/*
 * Runs the backend inside the process and lets clients reach it over an in-memory link. A client's
 * frame enters through Link::Send, is answered on the calling thread by ServiceCore::Receive, and
 * the reply is kept until that client polls. Links, the directory and the Service share one Impl,
 * whose mutex guards the core and the inboxes. That mutex is not recursive, so code already
 * running under it must use the core it was given and not call back into a locking method of
 * Service.
 */
#include "platform/backend/Service.h"

#include <deque>

#include "platform/backend/Client.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/OpenStore.h"
#include "platform/engine/App.h"

namespace backend {

// The store is declared before the core because the core is built on a reference to it;
// destruction in reverse order then ends the core while the store still exists.
struct Service::Impl {
    explicit Impl(ServiceOptions options) : store(OpenStore(options.path)), core(*store, options) {}
    std::mutex mutex;
    std::unique_ptr<Store> store;
    ServiceCore core;
};

// One client's road to the service: a request is answered at once, the answer waits in the
// link until the client polls.
class Service::Link final : public Transport {
public:
    Link(std::shared_ptr<Impl> impl, Peer peer) : impl_(std::move(impl)), peer_(std::move(peer)) {}

    // True means the request was handled, even if it was refused: the refusal is in the queued
    // reply, not in this return value.
    bool Send(std::string frame) override {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        inbox_.push_back(impl_->core.Receive(frame, peer_));
        return true;
    }
    std::vector<std::string> Poll() override {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        std::vector<std::string> out(std::make_move_iterator(inbox_.begin()), std::make_move_iterator(inbox_.end()));
        inbox_.clear();
        return out;
    }

private:
    // Shared ownership keeps the store and the core alive for an attached client after the Service
    // itself is destroyed.
    std::shared_ptr<Impl> impl_;
    Peer peer_;
    std::deque<std::string> inbox_;
};

class Service::LockedDirectory final : public Directory {
public:
    explicit LockedDirectory(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
    // The plain auto return type yields a value, finished before the guard unlocks, so a caller
    // gets its own copy and no reference into guarded state.
    template <class F>
    auto With(F&& fn) {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        return fn(impl_->core.directory());
    }
    std::optional<Session> VerifyToken(const std::string& t) override { return With([&](Directory& d) { return d.VerifyToken(t); }); }
    bool Exists(const std::string& p) override { return With([&](Directory& d) { return d.Exists(p); }); }
    bool AreFriends(const std::string& a, const std::string& b) override { return With([&](Directory& d) { return d.AreFriends(a, b); }); }
    bool IsChatMuted(const std::string& p) override { return With([&](Directory& d) { return d.IsChatMuted(p); }); }
    std::optional<std::string> DisplayName(const std::string& p) override {
        return With([&](Directory& d) { return d.DisplayName(p); });
    }
    bool HasBanned(const std::string& a, const std::string& b) override { return With([&](Directory& d) { return d.HasBanned(a, b); }); }
    std::vector<std::string> ConfirmedFriends(const std::string& p) override {
        return With([&](Directory& d) { return d.ConfirmedFriends(p); });
    }
    std::optional<Membership> GroupOf(const std::string& p) override { return With([&](Directory& d) { return d.GroupOf(p); }); }
    std::string RoleIn(const std::string& g, const std::string& p) override { return With([&](Directory& d) { return d.RoleIn(g, p); }); }
    bool IsModerator(const std::string& p) override { return With([&](Directory& d) { return d.IsModerator(p); }); }
    bool IsAdministrator(const std::string& p) override { return With([&](Directory& d) { return d.IsAdministrator(p); }); }
    double Now() override { return With([&](Directory& d) { return d.Now(); }); }

private:
    std::shared_ptr<Impl> impl_;
};

Service::Service(ServiceOptions options)
    : impl_(std::make_shared<Impl>(std::move(options))), directory_(std::make_unique<LockedDirectory>(impl_)) {}

Service::~Service() = default;

void Service::Attach(Client& client, Peer peer) { client.SetTransport(std::make_unique<Link>(impl_, std::move(peer))); }

void Service::Attach(engine::App& app, Peer peer) { Attach(Client::For(app), std::move(peer)); }

Directory& Service::directory() { return *directory_; }

// Other clients wait until fn returns. Inside fn, read the time from core.clock(), since
// Service::Now would lock the same mutex again.
void Service::Locked(const std::function<void(ServiceCore&)>& fn) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    fn(impl_->core);
}

void Service::AdvanceClock(double seconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->core.AdvanceClock(seconds);
}

double Service::Now() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->core.clock().Now();
}

Store& Service::store() { return *impl_->store; }

}  // namespace backend
