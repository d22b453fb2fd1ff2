#pragma once
// The table-settings panel inside a creation panel (one per game): its controls are forwarded as
// events, which the lobby connects to its table settings; it shows the entry fee from level 3 and
// the chat and open-table states.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}
namespace ui {
class Text;
}

class MultiPlayerRoom : public engine::Component {
public:
    engine::Ref<engine::GameObject> FeeObjects;
    engine::Ref<ui::Text> Fee;
    engine::Ref<engine::GameObject> ChatOn, ChatOff, TableOpen, TableClosed;

    engine::Event<std::uint8_t> EndScoreChange;
    engine::Event<std::uint8_t> GameSpeedChange;
    engine::Event<std::uint8_t> GameScoreTypeChange;
    engine::Event<std::uint8_t> GameModeChange;
    engine::Event<std::uint8_t> MinimumLevelChange;
    engine::Event<bool> ChatStatusChange;
    engine::Event<bool> TableStatusChange;
    // Until the first frame the selectors' callbacks make no sound.
    bool FirstTime = true;

    void OnEndScoreChange(int index);
    void OnGameSpeedChange(int index);
    void OnGameScoreTypeChange(int index);
    void OnGameModeChange(int value);
    void OnMinimumLevelChange(float value);
    void OnChatStatusChange(bool value);
    void OnTableStatusChange(bool value);

    void OnEnable() override;
    void Update() override;

private:
    void Page() const;
};
