/*
 * Runs one chat connection per app from two hooks registered with the engine: a frame system that
 * pumps messages and a wake source that tells when the next pump is due. Connecting sends only the
 * sign-in; the client counts as connected once the service's welcome is dispatched, and requests
 * made before that wait in a queue. Each frame's messages are collected from the transport,
 * decoded one by one, given to the message handler and then to subscribers. Losses, deliberate
 * closes and failed connects all end in one method, which clears the session and either schedules
 * a retry or settles in the disconnected state.
 */
#include "platform/chat/Client.h"

#include <algorithm>

#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace chat {

namespace {
// Cap on requests waiting for a connection; with 512 held, the next one pushes out the oldest.
constexpr std::size_t kMaxHeld = 512;
}

const char* ToString(ConnectionState s) {
    switch (s) {
        case ConnectionState::Disconnected: return "Disconnected";
        case ConnectionState::Connecting: return "Connecting";
        case ConnectionState::Connected: return "Connected";
        case ConnectionState::Reconnecting: return "Reconnecting";
    }
    return "?";
}

struct Client::Slot {
    std::unique_ptr<Client> client;
};

// The first call for an app builds its client inside the app's own statics, so each app has a
// separate client and later calls return the same one.
Client& Client::For(engine::App& app) {
    auto& slot = app.Statics<Slot>();
    if (!slot.client) slot.client.reset(new Client(app));
    return *slot.client;
}

Client& Client::Get() { return For(engine::App::Current()); }

Client::Client(engine::App& app) : app_(app) {
    SetMessageHandler(std::make_unique<MessageHandler>());
    // Both callbacks capture this, so the destructor must unregister them by these ids before the
    // client goes away.
    systemId_ = app_.AddSystem(engine::App::Phase::BeforeUpdate, [this] { Pump(); });
    wakeId_ = app_.AddWakeSource([this] { return NextWake(); });
}

Client::~Client() {
    app_.RemoveSystem(systemId_);
    app_.RemoveWakeSource(wakeId_);
    transport_.reset();
}

double Client::Now() const { return app_.time().unscaledTime; }

// Swapping the transport drops the session but keeps credentials and held requests. Only
// OnStateChanged is raised, not OnDisconnected, and the new transport stays unopened until Connect
// is called.
void Client::SetTransport(std::unique_ptr<Transport> transport) {
    if (transport_ && transport_->IsOpen()) transport_->Close();
    transport_ = std::move(transport);
    if (state_ != ConnectionState::Disconnected) {
        welcomed_ = false;
        joined_.clear();
        nextAttempt_.reset();
        SetState(ConnectionState::Disconnected);
    }
}

void Client::SetMessageHandler(std::unique_ptr<MessageHandler> handler) {
    // A null handler falls back to the stock one, so handler_ is never null. Attach has to follow,
    // since it fills the table that Handle looks in.
    handler_ = handler ? std::move(handler) : std::make_unique<MessageHandler>();
    handler_->Attach(*this);
}

void Client::SetState(ConnectionState s) {
    // Setting the current state again raises nothing; otherwise the field changes first, so
    // callbacks that ask for State see the new value.
    if (state_ == s) return;
    state_ = s;
    OnStateChanged.Raise(s);
}

// ---- connection ----

void Client::SetCredentials(const std::string& appId, const std::string& token, const std::string& userId) {
    appId_ = appId;
    token_ = token;
    // An empty id keeps the earlier one; the welcome later overwrites it with the service's own.
    if (!userId.empty()) userId_ = userId;
    haveCredentials_ = !token.empty();
}

bool Client::OpenAndSignIn(bool reconnect) {
    if (!transport_->Open(reconnect)) return false;
    welcomed_ = false;
    // Undelivered frames belong to the previous connection and must not be read as part of this
    // one.
    pending_.clear();
    // Sign-in goes straight to the transport: Send would hold it, because nothing counts as
    // welcomed yet. It takes its id from the same counter as other requests.
    transport_->Send(wire::EncodeRequest(++nextRid_, wire::OpAuth{appId_, token_}), Now());
    return true;
}

// True means only that the sign-in was sent. The state becomes Connected later, when Pump
// dispatches the welcome.
bool Client::Connect() {
    if (!transport_) {
        engine::Debug::LogError("Chat client has no service to connect to");
        return false;
    }
    if (!haveCredentials_) {
        engine::Debug::LogError("Chat client has no credentials: set them before connecting");
        return false;
    }
    // Reconnecting is let through on purpose: a manual connect cancels the scheduled attempt and
    // tries at once.
    if (state_ == ConnectionState::Connecting || state_ == ConnectionState::Connected) {
        engine::Debug::LogWarning(std::string("Chat connect ignored: the client is ") + ToString(state_));
        return false;
    }
    nextAttempt_.reset();
    closePending_ = false;
    delay_ = ReconnectDelay;
    if (!OpenAndSignIn(false)) {
        Lose(CloseReason::ConnectionLost, false);
        return false;
    }
    SetState(ConnectionState::Connecting);
    return true;
}

void Client::Disconnect() { CloseConnection(false, CloseReason::ClientInitiated); }

void Client::CloseConnection(bool allowReconnect, CloseReason reason) {
    // With no connection and no scheduled attempt there is nothing to end, so a repeated
    // Disconnect raises no second callback.
    if (state_ == ConnectionState::Disconnected && !nextAttempt_) return;
    if (transport_) transport_->Close();
    pending_.clear();
    // The rest of this frame's messages are dropped; the state changes at once.
    closePending_ = true;
    Lose(reason, allowReconnect);
}

void Client::Lose(CloseReason reason, bool allowReconnect) {
    welcomed_ = false;
    joined_.clear();
    lastReason_ = reason;
    if (allowReconnect) {
        // With the default delay of 1 second, a loss at time 10 schedules the attempt for time 11.
        // The state is changed before OnDisconnected is raised, so its callbacks already see
        // Reconnecting.
        nextAttempt_ = Now() + delay_;
        SetState(ConnectionState::Reconnecting);
    } else {
        nextAttempt_.reset();
        SetState(ConnectionState::Disconnected);
    }
    OnDisconnected.Raise(reason);
}

// ---- requests ----

std::uint32_t Client::Send(wire::Request request) {
    std::uint32_t rid = ++nextRid_;
    // Tests welcomed_, not just an open transport: an open connection still waiting for the
    // service's answer must hold requests too. A held request keeps the id returned here, so a
    // later refusal can still be matched.
    if (welcomed_ && transport_ && transport_->IsOpen()) {
        Transmit(rid, request);
        return rid;
    }
    if (held_.size() >= kMaxHeld) {
        engine::Debug::LogWarning("Chat client: too many requests held while not connected; the oldest is dropped");
        held_.pop_front();
    }
    held_.emplace_back(rid, std::move(request));
    return rid;
}

void Client::Transmit(std::uint32_t rid, const wire::Request& r) { transport_->Send(wire::EncodeRequest(rid, r), Now()); }

std::uint32_t Client::SetUserName(const std::string& name) { return Send(wire::OpSetUserName{name}); }
std::uint32_t Client::CreateChannel(const std::string& channel) { return Send(wire::OpCreateChannel{channel}); }
std::uint32_t Client::JoinChannel(const std::string& channel) { return Send(wire::OpJoinChannel{channel}); }
std::uint32_t Client::LeaveChannel(const std::string& channel) { return Send(wire::OpLeaveChannel{channel}); }

std::uint32_t Client::SendLine(const std::string& channel, const std::string& content) {
    // The limit counts characters as CharacterCount does, not bytes. Ids start at 1, which leaves
    // 0 free to mean not sent.
    if (CharacterCount(content) > MaxLineLength) {
        engine::Debug::LogError("Chat line to " + channel + " not sent: longer than " + std::to_string(MaxLineLength) +
                                " characters");
        return 0;
    }
    return Send(wire::OpLine{channel, content});
}

std::uint32_t Client::SendWhisper(const std::string& recipient, const std::string& content, MetadataList metadata) {
    if (CharacterCount(content) > MaxWhisperLength) {
        engine::Debug::LogError("Whisper to " + recipient + " not sent: longer than " +
                                std::to_string(MaxWhisperLength) + " characters");
        return 0;
    }
    return Send(wire::OpWhisper{recipient, content, std::move(metadata)});
}

// ---- connector actions ----

void Client::MarkJoined(const std::string& channel, bool canLeave, bool silenced) {
    // Joining a channel already in the map replaces its entry and raises the callback again.
    joined_[channel] = JoinedChannel{channel, canLeave, silenced};
    OnChannelJoined.Raise(channel);
}

void Client::MarkLeft(const std::string& channel) {
    joined_.erase(channel);
    OnChannelLeft.Raise(channel);
}

void Client::RaiseConnectionAccepted(const std::vector<ChannelInfo>& channels) { OnConnectionAccepted.Raise(channels); }

void Client::RaiseChannelInformation(const std::string& channel, const std::vector<std::string>& members) {
    OnChannelInformation.Raise(channel, members);
}

void Client::Deliver(const wire::Event& e) {
    auto it = subscribers_.find(e.index());
    if (it == subscribers_.end()) return;
    // A throwing subscriber is logged here so that the frame's remaining messages still get
    // through.
    try {
        it->second.Raise(e);
    } catch (const std::exception& ex) {
        engine::Debug::LogException(ex);
    }
}

void Client::RemoveCallbacks(const void* owner) {
    for (auto& [kind, ev] : subscribers_) ev.RemoveOwner(owner);
    OnConnectionAccepted.RemoveOwner(owner);
    OnChannelJoined.RemoveOwner(owner);
    OnChannelLeft.RemoveOwner(owner);
    OnChannelInformation.RemoveOwner(owner);
    OnStateChanged.RemoveOwner(owner);
    OnDisconnected.RemoveOwner(owner);
    OnRequestRefused.RemoveOwner(owner);
}

// ---- frame ----

void Client::Pump() {
    closePending_ = false;
    if (!transport_) return;
    if (state_ == ConnectionState::Reconnecting && nextAttempt_ && Now() >= *nextAttempt_) {
        if (OpenAndSignIn(true)) {
            nextAttempt_.reset();
        } else {
            // Refused attempts space out as 1, 2, 4, 8, 16 and then 30 seconds with the default
            // settings. The state stays Reconnecting even after a successful open, until the
            // welcome arrives.
            delay_ = std::min(delay_ * 2, MaxReconnectDelay);
            nextAttempt_ = Now() + delay_;
        }
    }
    for (auto& a : transport_->Poll(Now())) {
        if (a.closed) {
            // Only a lost connection or a service shutdown is worth retrying; other reasons end
            // the session for good.
            bool retry = a.reason == CloseReason::ConnectionLost || a.reason == CloseReason::ServerShutdown;
            // Messages that came before the notice are still handed over.
            for (auto& f : pending_) {
                try {
                    Dispatch(wire::DecodeEvent(f));
                } catch (const wire::DecodeError&) {
                }
            }
            pending_.clear();
            // If the client already counts as disconnected, the notice is swallowed and
            // OnDisconnected is not raised again.
            if (state_ != ConnectionState::Disconnected) {
                if (retry) delay_ = ReconnectDelay;
                Lose(a.reason, retry && haveCredentials_);
            }
            return;
        }
        pending_.push_back(std::move(a.frame));
    }
    while (!pending_.empty() && !closePending_) {
        // The frame leaves the queue before it is dispatched, because a handler may close the
        // connection and clear the queue. That also sets closePending_, which stops this loop.
        auto frame = std::move(pending_.front());
        pending_.pop_front();
        wire::Event e;
        try {
            e = wire::DecodeEvent(frame);
        } catch (const wire::DecodeError& ex) {
            engine::Debug::LogError(std::string("Chat client dropped a malformed message: ") + ex.what());
            continue;
        }
        Dispatch(e);
    }
}

void Client::Dispatch(const wire::Event& e) {
    try {
        if (const auto* w = std::get_if<wire::EvWelcome>(&e)) {
            userId_ = w->userId;
            welcomed_ = true;
            delay_ = ReconnectDelay;
            SetState(ConnectionState::Connected);
            // The handler runs before the held requests go out, so the joins it sends on a welcome
            // reach the service ahead of lines that were waiting for those channels.
            handler_->Handle(e);
            // What was asked for while the connection was not ready goes out now, in order.
            auto held = std::move(held_);
            held_.clear();
            for (auto& [rid, r] : held) {
                // The handler may have closed the connection just now; what cannot be sent returns
                // to the queue in the same order and with the same ids.
                if (welcomed_ && transport_ && transport_->IsOpen()) Transmit(rid, r);
                else held_.emplace_back(rid, std::move(r));
            }
        } else if (const auto* r = std::get_if<wire::EvRefused>(&e)) {
            handler_->Handle(e);
            OnRequestRefused.Raise(r->rid, r->op, r->reason);
        } else {
            handler_->Handle(e);
        }
    } catch (const std::exception& ex) {
        engine::Debug::LogException(ex);
    }
    // Runs even when the handler threw, so subscribers do not depend on the handler succeeding.
    Deliver(e);
}

std::optional<double> Client::NextWake() const {
    // Frames left over from an earlier pump need a frame immediately. Otherwise the earlier of
    // transport and retry wins: 12.0 against 11.0 gives 11.0, and neither gives no wake at all.
    if (!pending_.empty()) return Now();
    std::optional<double> best = transport_ ? transport_->NextDue(Now()) : std::nullopt;
    if (state_ == ConnectionState::Reconnecting && nextAttempt_ && (!best || *nextAttempt_ < *best)) best = nextAttempt_;
    return best;
}

}  // namespace chat
