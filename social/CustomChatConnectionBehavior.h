#pragma once
// The app's chat connection: installs the app's message handler and adds the requests the hub
// needs beyond the client's own: the personal group "friends" with its event subscription, the
// user-info query of that group, presence as user metadata, and whispers with metadata.
#include <string>
#include <vector>

#include "platform/chat/ConnectionBehavior.h"

namespace social {

class CustomChatConnectionBehavior : public chat::ConnectionBehavior {
public:
    // Event kinds followed for a personal group: metadata updated, connected, disconnected.
    static constexpr int EventMask = 11;

    // For the next connection. The service signs the player in from the backend session token;
    // no application secret is shipped. Sends nothing.
    void SetCredentials(const std::string& applicationName, const std::string& sessionToken, const std::string& userId);
    void SendRegisterGroup(const std::string& group, const std::vector<std::string>& ids);
    void RemoveUserFromGroup(const std::string& group, const std::vector<std::string>& ids);
    void GetFriendsInfo();
    // "LastRoom" then "CustomStatus", in this order.
    void SetCustomStatus(const std::string& status, const std::string& room);
    // Each returns the request id, 0 when nothing was sent.
    std::uint32_t WhisperWithMetadatas(const std::string& recipient, const std::string& text, chat::MetadataList metadata);
    std::uint32_t WhisperWithMetadata(const std::string& recipient, const std::string& text, const std::string& key,
                                      const std::string& value);

protected:
    void InitConnectorWithMessageHandler() override;
};

}  // namespace social
