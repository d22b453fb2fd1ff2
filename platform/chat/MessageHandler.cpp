/*
 * Turns each service message into calls on the client. Four kinds are handled directly, and the
 * rest go through a table keyed by the message's variant index. Attach must come before Handle,
 * because it sets the client pointer the actions use and fills that table.
 */
#include "platform/chat/MessageHandler.h"

#include "platform/chat/Client.h"
#include "platform/engine/Log.h"

namespace chat {

void MessageHandler::Attach(Client& connector) {
    connector_ = &connector;
    // Starting from an empty table keeps entries of an earlier attach from surviving. The virtual
    // call below is made here and not in a constructor, where a derived override would not run.
    handlers_.clear();
    RegisterHandlers();
}

void MessageHandler::Handle(const wire::Event& e) {
    if (const auto* w = std::get_if<wire::EvWelcome>(&e)) {
        // Stored before OnServerWelcome so that an override can already read UniqueUserId.
        uniqueUserId_ = w->userId;
        OnServerWelcome(*w);
        return;
    }
    if (const auto* f = std::get_if<wire::EvAuthFailed>(&e)) {
        engine::Debug::LogError("Chat sign-in refused: " + f->reason);
        return;
    }
    if (const auto* n = std::get_if<wire::EvUserName>(&e)) {
        userName_ = n->name;
        return;
    }
    if (const auto* r = std::get_if<wire::EvRefused>(&e)) {
        engine::Debug::LogWarning("Chat request " + r->op + " refused: " + r->reason);
        return;
    }
    auto it = handlers_.find(e.index());
    if (it == handlers_.end()) {
        engine::Debug::LogWarning(std::string("Chat message not handled: ") + wire::KindName(e));
        return;
    }
    it->second(e);
}

void MessageHandler::RegisterHandlers() {
    // These kinds need no action of the client; the empty entries keep them from being logged as
    // unhandled, and subscribers still receive them.
    Ignore<wire::EvLine>();
    Ignore<wire::EvWhisper>();
    Ignore<wire::EvSilence>();
    Ignore<wire::EvSetMetadata>();
    Ignore<wire::EvUserInfos>();
    Ignore<wire::EvUserEvent>();
    On<wire::EvJoin>([this](const wire::EvJoin& j) {
        if (j.ok) connector().MarkJoined(j.channel, true, j.silenced);
        else engine::Debug::LogWarning("Chat join of " + j.channel + " failed: " + j.reason);
    });
    On<wire::EvLeave>([this](const wire::EvLeave& l) {
        if (l.ok) connector().MarkLeft(l.channel);
    });
    On<wire::EvCreate>([](const wire::EvCreate& c) {
        if (!c.ok) engine::Debug::LogWarning("Chat channel " + c.channel + " not created: " + c.reason);
    });
    // Replays each stored message as a single line, so subscribers to lines see history and live
    // text alike. Deliver bypasses this table; the history message itself reaches its own
    // subscribers afterwards.
    On<wire::EvChannelHistory>([this](const wire::EvChannelHistory& h) {
        for (const auto& m : h.messages) connector().Deliver(wire::EvLine{m});
    });
    On<wire::EvWhisperHistory>([this](const wire::EvWhisperHistory& h) {
        for (const auto& w : h.whispers) connector().Deliver(wire::EvWhisper{w});
    });
    On<wire::EvChannelInfo>([this](const wire::EvChannelInfo& i) {
        if (i.ok) connector().RaiseChannelInformation(i.channel, i.members);
    });
    On<wire::EvKick>([this](const wire::EvKick& k) {
        if (!k.channel.empty()) connector().MarkLeft(k.channel);
    });
    On<wire::EvBan>([this](const wire::EvBan& b) {
        // An empty channel means a ban from the whole service, so reconnection is turned off; a
        // named one only drops that channel.
        if (b.channel.empty()) connector().CloseConnection(false, CloseReason::Banned);
        else connector().MarkLeft(b.channel);
    });
}

void MessageHandler::OnServerWelcome(const wire::EvWelcome& welcome) {
    for (const auto& ch : welcome.channels) {
        if (ch.IsMember) connector().MarkJoined(ch.Name, !ch.IsDefault, ch.Silenced);
        if (ch.IsDefault) connector().JoinChannel(ch.Name);
    }
    // Raised last, when known memberships are recorded and the default joins have been requested,
    // though not yet answered.
    connector().RaiseConnectionAccepted(welcome.channels);
}

}  // namespace chat
