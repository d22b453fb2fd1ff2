#pragma once
// The account screens' component of the lobby. It also starts and restarts the networking
// connection: every successful backend sign-in while it is active ends in a networking sign-in.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

class Authentication : public engine::Component {
public:
    // The administrator's mail address (a setting).
    std::string AdminEmail;

    // Nickname from the gateway (a random "Player NNNN" without one), then back to the lobby
    // when connected, else a connection.
    void LoginIntoPhotonNetwork();
    // Connects with the game's app version and the title data's region; the service takes the
    // player's id from the backend session.
    void ConnectToServer();
    // A notice to the administrator; nothing without an address.
    void SendAdminEmail(const std::string& subject, const std::string& body);

    void OnEnable() override;
    void OnDisable() override;

private:
    std::uint64_t loginHandler_ = 0;
};
