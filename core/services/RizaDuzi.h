#pragma once
// The chat hub as the card table sees it: presence and game invitations. The social subsystem
// provides the real hub; until one is created, instance() is null and the tables skip the hub.
#include <string>
#include <vector>

#include "core/constants/Callbacks.h"

// Presence codes published as the chat user metadata "CustomStatus".
enum class UserStatus : int { Offline = 0, Invisible = 1, Online = 2, Away = 3, DND = 4, LFG = 5, Playing = 6 };

class RizaDuzi {
public:
    // One invitation kept for the lobby to offer again after a game.
    struct BufferedInvite {
        std::string host_name;
        std::string host_id;
        std::string room_name;
        int game_mode = 0;
        int game_end_score = 0;
        int speed = 0;
        int score_type = 0;
    };

    RizaDuzi() = default;
    RizaDuzi(const RizaDuzi&) = delete;
    RizaDuzi& operator=(const RizaDuzi&) = delete;
    // A hub that goes away stops being the instance.
    virtual ~RizaDuzi();

    // Per app: the live hub, or null when none exists.
    static RizaDuzi*& instance();

    // Raised for each new invitation and when buffered ones are replayed.
    InviteFunc InviteFriends;
    std::vector<BufferedInvite> InviteBuffer;

    // Signs the player in to the chat service with the gateway's session; the gateway calls it
    // after each backend sign-in.
    virtual void Login() {}
    // Publishes the player's presence ("CustomStatus" = status, "LastRoom" = message).
    virtual void SendStatusUpdate(int status, const std::string& message) = 0;
    // Keeps an invitation that arrived during a game.
    virtual void BufferInvite(const std::string& host_name, const std::string& host_id, const std::string& room_name,
                              int game_mode, int game_end_score, int speed, int score_type);
};
