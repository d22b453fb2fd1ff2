#pragma once
// The "Lobby" scene, built by code from panel builders. The scene's own builders make the header
// and footer bars, the table-list home panel with the main buttons, the two creation panels, the
// inside-table panel, the error panel and the connection intro; builders that later screens add
// (LobbyScene::AddBuilder) run after them with the same context, so they can fill the header
// and footer, register panels for the switch and openers for their pop-ups.
#include <functional>
#include <string>
#include <vector>

class Authentication;
class LobbyBottomPanel;
class LobbyMainPanel;
class LobbyTopPanel;
namespace engine {
class App;
class GameObject;
}  // namespace engine

struct LobbyBuildContext {
    engine::App& app;
    LobbyMainPanel& lobby;
    Authentication& accounts;
    engine::GameObject* header = nullptr;   // top bar (the lobby's TopPanel)
    engine::GameObject* footer = nullptr;   // bottom bar (BottomPanel)
    engine::GameObject* content = nullptr;  // the area between them, where panels go
    engine::GameObject* overlay = nullptr;  // above everything: dialogs and pop-ups
    LobbyTopPanel* top = nullptr;           // the header's component, on the top bar
    LobbyBottomPanel* bottom = nullptr;     // the footer's component
};

using LobbyPanelBuilder = std::function<void(LobbyBuildContext&)>;

struct LobbyScene {
    static constexpr const char* SceneName = "Lobby";
    static constexpr float HeaderHeight = 84;
    static constexpr float FooterHeight = 72;

    // Adds a builder to the app's lobby (kept for the life of the app, run at every lobby load).
    static void AddBuilder(engine::App& app, std::string name, LobbyPanelBuilder builder);
    static void Build(engine::App& app);
    static void Register(engine::App& app);
};
