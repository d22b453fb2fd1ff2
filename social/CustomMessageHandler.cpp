/*
 * Reacts to what the chat service sends and keeps the connector's record of joined channels in
 * step with it. The welcome starts the flow: channels the player is already in are marked joined,
 * default ones are asked for, and the whisper history is requested. A successful join reply marks
 * its channel and asks for its history. Histories come back as events of their own and are fed to
 * the connector as if each message had just arrived.
 */
#include "social/CustomMessageHandler.h"

#include <algorithm>

#include "platform/chat/Client.h"
#include "platform/engine/Log.h"
#include "social/CustomChatConnectionBehavior.h"

namespace social {

namespace {

const char* const kGlobal = "Global";

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Oldest first, one line every HistorySpacing seconds; other work goes on in between.
engine::Routine ReplayChannelHistory(chat::Client* client, std::vector<chat::ChatMessage> messages) {
    // The messages are a by-value parameter and so live in the coroutine after the event that
    // brought them is gone; client is a bare pointer and must outlive the replay. The stable sort
    // keeps messages with equal times in the order received.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const chat::ChatMessage& a, const chat::ChatMessage& b) { return a.SentAt < b.SentAt; });
    for (const auto& m : messages) {
        client->Deliver(chat::wire::EvLine{m});
        co_await engine::WaitForSeconds(CustomMessageHandler::HistorySpacing);
    }
}

}  // namespace

void CustomMessageHandler::RegisterHandlers() {
    using namespace chat::wire;
    // These kinds need no action from this class. The replays below still hand EvLine and
    // EvWhisper to the connector's Deliver.
    Ignore<EvLine>();
    Ignore<EvWhisper>();
    Ignore<EvSilence>();
    Ignore<EvSetMetadata>();
    Ignore<EvUserInfos>();
    Ignore<EvUserEvent>();
    On<EvJoin>([this](const EvJoin& j) { OnServerJoinChannelResponse(j); });
    On<EvLeave>([this](const EvLeave& l) {
        engine::Debug::Log("Leave channel " + l.channel + (l.ok ? "" : " failed: " + l.reason));
        // A refused leave changes nothing: the player still counts as being in the channel.
        if (l.ok) connector().MarkLeft(l.channel);
    });
    On<EvCreate>([](const EvCreate& c) {
        if (c.ok) engine::Debug::Log("Channel created: " + c.channel);
        else engine::Debug::LogWarning("Channel " + c.channel + " not created: " + c.reason);
    });
    On<EvChannelHistory>([this](const EvChannelHistory& h) { OnServerChannelHistoryResponse(h); });
    On<EvChannelInfo>([this](const EvChannelInfo& i) {
        if (!i.ok) {
            engine::Debug::LogWarning("Channel information of " + i.channel + " failed: " + i.reason);
            return;
        }
        engine::Debug::Log("Channel " + i.channel + " has " + std::to_string(i.members.size()) + " members");
        connector().RaiseChannelInformation(i.channel, i.members);
    });
    On<EvBan>([this](const EvBan& b) { OnServerUserBanInfoMessage(b); });
    On<EvKick>([this](const EvKick& k) {
        // A kick without a channel is passed over, unlike a ban without one, which closes the
        // connection.
        if (k.channel.empty()) return;
        engine::Debug::Log("Kicked from " + k.channel);
        connector().MarkLeft(k.channel);
    });
    On<EvWhisperHistory>([this](const EvWhisperHistory& h) { OnServerWhisperHistoryResponseMessage(h); });
}

void CustomMessageHandler::RequestHistory(const std::string& channel) {
    // Both the welcome and the join reply come through here, so Global's history is not requested
    // on either path.
    if (channel == kGlobal) return;
    connector().Send(chat::wire::OpChannelHistory{channel, HistoryLength});
}

void CustomMessageHandler::OnServerWelcome(const chat::wire::EvWelcome& welcome) {
    engine::Debug::Log("Chat service accepted the connection as " + welcome.displayId);
    if (welcome.channels.empty()) {
        engine::Debug::LogWarning("Chat service offers no channel; disconnecting");
        // With no channel on offer there is nothing to join, so the connection is closed and
        // RaiseConnectionAccepted is not reached.
        connector().CloseConnection(false, chat::CloseReason::NoChannels);
        return;
    }
    std::vector<std::string> members, defaults, others;
    // The lists can overlap. A channel that is both member and default lands in the first two: it
    // is marked joined below with false as second argument, then asked for again by JoinChannel,
    // and a successful reply marks it with true. Only a channel with neither flag goes to others,
    // which is just logged.
    for (const auto& ch : welcome.channels) {
        if (ch.IsMember) members.push_back(ch.Name);
        if (ch.IsDefault) defaults.push_back(ch.Name);
        if (!ch.IsMember && !ch.IsDefault) others.push_back(ch.Name);
    }
    if (!members.empty()) {
        engine::Debug::Log("Member of " + Join(members));
        for (const auto& ch : welcome.channels) {
            if (!ch.IsMember) continue;
            connector().MarkJoined(ch.Name, !ch.IsDefault, ch.Silenced);
            RequestHistory(ch.Name);
        }
    }
    if (!defaults.empty()) {
        engine::Debug::Log("Default channels " + Join(defaults));
        for (const auto& name : defaults) connector().JoinChannel(name);
    }
    if (!others.empty()) engine::Debug::Log("Other channels " + Join(others));
    connector().Send(chat::wire::OpWhisperHistory{UniqueUserId(), false});
    // Raised last, so listeners find the member channels already marked. The default ones may
    // still be waiting for their join reply.
    connector().RaiseConnectionAccepted(welcome.channels);
}

void CustomMessageHandler::OnServerJoinChannelResponse(const chat::wire::EvJoin& join) {
    if (!join.ok) {
        engine::Debug::LogWarning("Join of " + join.channel + " failed: " + join.reason);
        return;
    }
    engine::Debug::Log("Joined " + join.channel);
    connector().MarkJoined(join.channel, true, join.silenced);
    RequestHistory(join.channel);
}

void CustomMessageHandler::OnServerChannelHistoryResponse(const chat::wire::EvChannelHistory& history) {
    engine::Debug::Log("History of " + history.channel + ": " + std::to_string(history.messages.size()) + " messages");
    if (history.messages.empty()) return;
    // The spaced replay needs an owner with a game object to run its coroutine on. Without one,
    // the loop below delivers everything at once.
    if (owner_ && owner_->gameObject()) {
        owner_->StartCoroutine(ReplayChannelHistory(&connector(), history.messages));
        return;
    }
    for (const auto& m : history.messages) connector().Deliver(chat::wire::EvLine{m});
}

void CustomMessageHandler::OnServerWhisperHistoryResponseMessage(const chat::wire::EvWhisperHistory& history) {
    engine::Debug::Log("Whisper history: " + std::to_string(history.whispers.size()) + " whispers");
    // The event is const, so sorting and filling in recipients work on a copy.
    auto whispers = history.whispers;
    std::stable_sort(whispers.begin(), whispers.end(),
                     [](const chat::Whisper& a, const chat::Whisper& b) { return a.SentAt < b.SentAt; });
    for (auto& w : whispers) {
        // A whisper stored without a recipient is taken as addressed to this player; the name is
        // filled in before delivery so that listeners see a complete whisper.
        if (w.Recipient.empty()) w.Recipient = UserName();
        connector().Deliver(chat::wire::EvWhisper{w});
    }
}

void CustomMessageHandler::OnServerUserBanInfoMessage(const chat::wire::EvBan& ban) {
    // An empty channel means a ban from the whole service, which ends the connection. A named one
    // costs only that channel.
    if (ban.channel.empty()) {
        engine::Debug::LogWarning("Banned from the chat service");
        connector().CloseConnection(false, chat::CloseReason::Banned);
        return;
    }
    engine::Debug::Log("Banned from " + ban.channel);
    connector().MarkLeft(ban.channel);
}

}  // namespace social
