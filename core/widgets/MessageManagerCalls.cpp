// The receiving half of the table chat's remote calls, with their sender check.
#include <string>

#include "core/constants/PhotonVar.h"
#include "core/online/RoomProperty.h"
#include "core/widgets/MessageManager.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"

// Connects the two incoming chat calls to the receivers in MessageManager. The argument types
// registered here have to match what the sending methods pack: a byte or a string, then a 32-bit
// seat number. A handler passes a call on only when IsSendersSeat accepts it.
void MessageManager::Awake() {
    net::Client& client = net::Client::Get();
    client.RegisterRpc<std::uint8_t, std::int32_t>(
        "OnEmojiReceived",
        [this](const net::RpcCall& call, std::uint8_t emoji, std::int32_t seat) {
            if (IsSendersSeat(call, seat)) OnEmojiReceived(emoji, seat);
        },
        this);
    client.RegisterRpc<std::string, std::int32_t>(
        "OnChatReceived",
        [this](const net::RpcCall& call, std::string message, std::int32_t seat) {
            if (IsSendersSeat(call, seat)) OnChatReceived(message, seat);
        },
        this);
}

// The handlers capture a bare this, so they must be removed before the object is gone.
void MessageManager::OnDestroy() { net::Client::Get().UnregisterRpcs(this); }

bool MessageManager::IsSendersSeat(const net::RpcCall& call, int PlayerId) {
    // A sender with no readable seat is refused like one with the wrong seat: a call for seat 2
    // from a member whose property says 1 is dropped with a warning.
    const auto seat = RoomProperty::ReadSeat(call.Sender.CustomProperties, PhotonVar::POSITION);
    if (seat && *seat == PlayerId) return true;
    engine::Debug::LogWarning(call.Name + " for seat " + std::to_string(PlayerId) + " from " + call.Sender.NickName +
                              " ignored: not the sender's seat");
    return false;
}
