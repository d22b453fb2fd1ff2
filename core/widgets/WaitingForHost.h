#pragma once
// The waiting-for-host panel's countdown: two minutes from each showing, then back to the lobby
// (once).
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace ui {
class Text;
}

class WaitingForHost : public engine::Cloneable<WaitingForHost> {
public:
    static constexpr float WaitSeconds = 120;

    engine::Ref<ui::Text> TimeText;
    float timer = WaitSeconds;
    bool MenuLoading = false;

    // The panel's button: back to the lobby at once.
    void LoadMenu();

    void OnEnable() override;
    void Update() override;

private:
    void ShowTime();
};
