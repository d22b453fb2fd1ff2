#pragma once
// The start screen of this build: the title, a fan of cards, and a button per game that opens its
// single-player table ("SinglePlayerShelem", "SinglePlayerHokm"); a game whose table is not in the
// build says so. The back key leaves the app.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {
class App;
class GameObject;
}
namespace ui {
class NotificationDialog;
class SpriteRenderer;
}

namespace app {

class GameChooser : public engine::Component {
public:
    static constexpr const char* SceneName = "StartScene";
    // Makes the start screen's objects in the current app.
    static void Build(engine::App& app);

    engine::Ref<ui::NotificationDialog> notice;
    engine::Ref<ui::SpriteRenderer> background;

    // Opens the table of a game, or tells that it is missing.
    void Choose(const std::string& scene);

    void Awake() override;
    void Update() override;
};

}  // namespace app
