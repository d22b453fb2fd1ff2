#pragma once
// The app's handler of the chat service's messages: what happens when the service accepts the
// connection, when channels are joined or left, when history arrives and when the user is
// kicked or banned. Knows nothing of clans or games beyond "Global".
#include "platform/chat/MessageHandler.h"
#include "platform/engine/Routine.h"

namespace social {

class CustomChatConnectionBehavior;

class CustomMessageHandler : public chat::MessageHandler {
public:
    static constexpr int HistoryLength = 100;
    static constexpr double HistorySpacing = 0.025;  // seconds between replayed channel lines

    // The history replays run as routines of the connection component.
    explicit CustomMessageHandler(CustomChatConnectionBehavior* owner) : owner_(owner) {}

protected:
    void RegisterHandlers() override;
    void OnServerWelcome(const chat::wire::EvWelcome& welcome) override;

private:
    void OnServerJoinChannelResponse(const chat::wire::EvJoin& join);
    void OnServerChannelHistoryResponse(const chat::wire::EvChannelHistory& history);
    void OnServerWhisperHistoryResponseMessage(const chat::wire::EvWhisperHistory& history);
    void OnServerUserBanInfoMessage(const chat::wire::EvBan& ban);
    void RequestHistory(const std::string& channel);

    CustomChatConnectionBehavior* owner_;
};

}  // namespace social
