#include "platform/backend/Client.h"

#include "platform/backend/ErrorCode.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace backend {

struct Client::Slot {
    std::unique_ptr<Client> client;
};

Client& Client::For(engine::App& app) {
    auto& slot = app.Statics<Slot>();
    if (!slot.client) slot.client.reset(new Client(app));
    return *slot.client;
}

Client& Client::Get() { return For(engine::App::Current()); }

Client::Client(engine::App& app) : app_(app) {
    systemId_ = app_.AddSystem(engine::App::Phase::BeforeUpdate, [this] { Pump(); });
    wakeId_ = app_.AddWakeSource([this] { return NextWake(); });
}

Client::~Client() {
    app_.RemoveSystem(systemId_);
    app_.RemoveWakeSource(wakeId_);
}

void Client::SetTransport(std::unique_ptr<Transport> transport) { transport_ = std::move(transport); }

double Client::Now() const { return app_.time().unscaledTime; }

void Client::ForgetSession() {
    sessionTicket_.clear();
    playFabId_.clear();
    entityId_.clear();
    entityType_.clear();
    sessionExpiration_.clear();
}

std::uint64_t Client::Call(const std::string& op, Json body, ResultHandler onResult, ErrorHandler onError) {
    Pending p;
    p.id = ++nextId_;
    p.op = op;
    p.onResult = std::move(onResult);
    p.onError = std::move(onError);
    p.dueAt = Now();
    OnRequest.Raise(op, body);
    auto f = forced_.find(op);
    if (f != forced_.end()) {
        if (f->second.delay) p.dueAt += *f->second.delay;
        p.held = f->second.hold;
        if (f->second.error) p.reply = Json{{"Error", f->second.error->ToJson()}};
        forced_.erase(f);
    }
    if (!p.reply) {
        Json request{{"Id", p.id}, {"Op", op}, {"Body", std::move(body)}};
        if (!sessionTicket_.empty()) request["Token"] = sessionTicket_;
        if (!transport_ || !transport_->Send(request.dump(-1, ' ', false, Json::error_handler_t::replace))) {
            Error e{ErrorCode::ServiceUnavailable, Error::NameOf(ErrorCode::ServiceUnavailable),
                    "the backend service cannot be reached", {}};
            p.reply = Json{{"Error", e.ToJson()}};
        }
    }
    queue_.push_back(std::move(p));
    return queue_.back().id;
}

void Client::NoteSession(const std::string& op, const Json& result) {
    if (op != "LoginWithEmail" && op != "LoginWithCustomId" && op != "RegisterUser") return;
    if (!result.is_object() || !result.contains("SessionTicket")) return;
    sessionTicket_ = result.value("SessionTicket", std::string());
    playFabId_ = result.value("PlayFabId", std::string());
    sessionExpiration_ = result.value("SessionExpiration", std::string());
    if (auto it = result.find("EntityToken"); it != result.end() && it->contains("Entity")) {
        entityId_ = (*it)["Entity"].value("Id", std::string());
        entityType_ = (*it)["Entity"].value("Type", std::string());
    }
}

void Client::Deliver(Pending& p) {
    try {
        const Json& reply = *p.reply;
        if (auto r = reply.find("Result"); r != reply.end()) {
            NoteSession(p.op, *r);
            if (p.onResult) p.onResult(*r);
        } else {
            Error e = Error::FromJson(reply.value("Error", Json()));
            if (p.onError) p.onError(e);
        }
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    } catch (...) {
        engine::Debug::LogException("unknown exception in a backend handler");
    }
}

void Client::Pump() {
    if (transport_) {
        for (auto& frame : transport_->Poll()) {
            Json reply = Json::parse(frame, nullptr, false);
            if (reply.is_discarded() || !reply.is_object() || !reply.contains("Id") || !reply["Id"].is_number_unsigned()) {
                engine::Debug::LogError("Backend client dropped a malformed answer");
                continue;
            }
            auto id = reply["Id"].get<std::uint64_t>();
            bool matched = false;
            for (auto& p : queue_)
                if (p.id == id && !p.reply) {
                    p.reply = std::move(reply);
                    matched = true;
                    break;
                }
            if (!matched) engine::Debug::LogWarning("Backend client got an answer to no pending request");
        }
    }
    double now = Now();
    // Handlers may make new requests; those wait for a later frame.
    std::uint64_t last = nextId_;
    while (!queue_.empty()) {
        Pending& front = queue_.front();
        if (front.id > last || !front.reply || front.held || front.dueAt > now + 1e-9) break;
        Pending p = std::move(front);
        queue_.pop_front();
        Deliver(p);
    }
}

std::optional<double> Client::NextWake() const {
    if (queue_.empty()) return std::nullopt;
    const Pending& front = queue_.front();
    if (front.held) return std::nullopt;
    if (!front.reply) return Now();  // waiting on the transport: look every frame
    return front.dueAt;
}

void Client::ForceNextError(const std::string& op, int code, std::string message,
                            std::map<std::string, std::vector<std::string>> details) {
    if (message.empty()) message = "forced failure";
    forced_[op].error = Error{code, Error::NameOf(code), std::move(message), std::move(details)};
}

void Client::DelayNext(const std::string& op, double seconds) { forced_[op].delay = seconds; }

void Client::HoldNext(const std::string& op) { forced_[op].hold = true; }

void Client::Release(const std::string& op) {
    for (auto& p : queue_)
        if (op.empty() || p.op == op) p.held = false;
}

std::size_t Client::HeldCount() const {
    std::size_t n = 0;
    for (const auto& p : queue_) n += p.held ? 1 : 0;
    return n;
}

}  // namespace backend
