/*
 * Counts the code points of UTF-8 text and names close reasons.
 */
#include "platform/chat/Records.h"

namespace chat {

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 count as
    // one character.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

const char* ToString(CloseReason r) {
    switch (r) {
        case CloseReason::None: return "None";
        case CloseReason::ClientInitiated: return "ClientInitiated";
        case CloseReason::ConnectionLost: return "ConnectionLost";
        case CloseReason::ServerShutdown: return "ServerShutdown";
        case CloseReason::AuthenticationFailed: return "AuthenticationFailed";
        case CloseReason::Banned: return "Banned";
        case CloseReason::NoChannels: return "NoChannels";
    }
    // Reached for a value outside the enumerators.
    return "?";
}

}  // namespace chat
