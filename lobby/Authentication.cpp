#include "lobby/Authentication.h"

#include "backend/PlayFabGateway.h"
#include "core/util/Utils.h"
#include "lobby/LobbyMainPanel.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"

void Authentication::OnEnable() {
    if (auto* gw = PlayFabGateway::Get()) {
        engine::Ref<Authentication> self(this);
        loginHandler_ = gw->LoginSuccessCallBack.Add([self] {
            if (self) self->LoginIntoPhotonNetwork();
        });
    }
}

void Authentication::OnDisable() {
    if (auto* gw = PlayFabGateway::Get(); gw && loginHandler_) gw->LoginSuccessCallBack.Remove(loginHandler_);
    loginHandler_ = 0;
}

void Authentication::LoginIntoPhotonNetwork() {
    net::Client& client = net::Client::Get();
    const std::string name = PlayFabOperation::UserName();
    client.SetNickName(name.empty() ? Utils::GetRandomName(10000) : name);
    engine::Debug::Log(std::string("Networking client state: ") + net::ToString(client.State()));
    if (client.IsConnected()) {
        if (client.InRoom()) {
            client.LeaveRoom();
        } else if (client.InLobby()) {
            if (LobbyMainPanel* lobby = LobbyMainPanel::Instance()) lobby->AutoRejoinLobby = true;
            client.LeaveLobby();
        } else if (client.IsConnectedAndReady()) {
            if (LobbyMainPanel* lobby = LobbyMainPanel::Instance()) lobby->JoinLobby();
            else client.JoinLobby();
        }
        return;
    }
    ConnectToServer();
}

void Authentication::ConnectToServer() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    const std::string region = gw && !gw->PhotonRegion.empty() ? gw->PhotonRegion : PlayFabGateway::DefaultRegion;
    engine::Debug::Log("Connecting to the networking service in region " + region);
    net::AppSettings settings;
    settings.AppVersion = Utils::AppVersion();
    settings.FixedRegion = region;
    if (!net::Client::Get().ConnectUsingSettings(settings))
        engine::Debug::LogWarning("The networking connection could not be started");
}

void Authentication::SendAdminEmail(const std::string& subject, const std::string& body) {
    if (AdminEmail.empty()) {
        engine::Debug::LogWarning("Administrator notice not mailed (no address set): " + subject);
        return;
    }
    Utils::SendEmail(AdminEmail, subject, body, "", "");
}
