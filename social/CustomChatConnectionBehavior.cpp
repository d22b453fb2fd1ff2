/*
 * Turns the hub's requests into operations on the chat client. Group calls with no ids and
 * whispers with a blank recipient or text are logged as errors and stop here. The methods keep no
 * state of their own; answers come back as events to the message handler installed here.
 */
#include "social/CustomChatConnectionBehavior.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Log.h"
#include "social/CustomMessageHandler.h"

namespace social {

namespace {
// True for an empty string as well, since all_of holds on an empty range. The unsigned char
// matters: isspace is undefined for negative values.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}
}  // namespace

void CustomChatConnectionBehavior::InitConnectorWithMessageHandler() {
    // The handler gets this object as its owner, on which it starts the coroutine that replays
    // channel history.
    client().SetMessageHandler(std::make_unique<CustomMessageHandler>(this));
}

void CustomChatConnectionBehavior::SetCredentials(const std::string& applicationName, const std::string& sessionToken,
                                                  const std::string& userId) {
    // The token is a credential: it is never written to the log.
    client().SetCredentials(applicationName, sessionToken, userId);
}

void CustomChatConnectionBehavior::SendRegisterGroup(const std::string& group, const std::vector<std::string>& ids) {
    engine::Debug::Log("Add to " + group + " " + std::to_string(ids.size()));
    if (ids.empty()) {
        engine::Debug::LogError("SendRegisterGroup: no user to add to " + group);
        return;
    }
    // Two operations: the first puts the ids in the group, the second asks for the group's events.
    // EventMask 11 is 8 + 2 + 1, one bit for each of the three kinds.
    client().Send(chat::wire::OpAddToGroup{group, ids, false});
    client().Send(chat::wire::OpSubscribe{group, EventMask});
}

void CustomChatConnectionBehavior::RemoveUserFromGroup(const std::string& group, const std::vector<std::string>& ids) {
    engine::Debug::Log("Remove from " + group + " " + std::to_string(ids.size()));
    if (ids.empty()) {
        engine::Debug::LogError("RemoveUserFromGroup: no user to remove from " + group);
        return;
    }
    client().Send(chat::wire::OpRemoveFromGroup{group, ids});
}

void CustomChatConnectionBehavior::GetFriendsInfo() { client().Send(chat::wire::OpUserInfos{"friends"}); }

void CustomChatConnectionBehavior::SetCustomStatus(const std::string& status, const std::string& room) {
    client().Send(chat::wire::OpSetMetadata{{{"LastRoom", room}, {"CustomStatus", status}}});
}

std::uint32_t CustomChatConnectionBehavior::WhisperWithMetadatas(const std::string& recipient, const std::string& text,
                                                                 chat::MetadataList metadata) {
    // A recipient of only spaces counts as missing too. Returning 0 tells the caller that there is
    // no request to follow.
    if (Blank(recipient) || Blank(text)) {
        engine::Debug::LogError("Whisper to \"" + recipient + "\" not sent: no recipient or no text");
        return 0;
    }
    return client().SendWhisper(recipient, text, std::move(metadata));
}

std::uint32_t CustomChatConnectionBehavior::WhisperWithMetadata(const std::string& recipient, const std::string& text,
                                                                const std::string& key, const std::string& value) {
    return WhisperWithMetadatas(recipient, text, {{key, value}});
}

}  // namespace social
