// The player's quick in-game messages kept in the player data ("Message0".."Message6"); the app
// never reads them back, the stored preferences are what the table chat shows.
#include "backend/PlayFabGateway.h"
#include "platform/engine/Log.h"

void PlayFabGateway::UpdateQuickMessages(const std::vector<std::string>& messages) {
    engine::Debug::Log("Updating quick messages");
    Json data = Json::object();
    for (std::size_t i = 0; i < messages.size(); ++i) data["Message" + std::to_string(i)] = messages[i];
    Send(
        "UpdateUserData", Json{{"Data", std::move(data)}},
        [](const Json& r) {
            engine::Debug::Log("Updated messages successfully: " + std::to_string(r.value("DataVersion", 0)));
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}
