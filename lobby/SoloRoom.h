#pragma once
// The single-player table panel of the lobby, one per game: game type, end score and score type
// chosen with selectors and written to stored preferences, which the single-player tables read
// when they start. Each lobby visit starts from Normal and the default end score.
#include <array>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}
namespace ui {
class HorizontalSelector;
class Text;
}  // namespace ui

class SoloRoom : public engine::Component {
public:
    engine::Ref<engine::GameObject> FeeObjects;
    engine::Ref<ui::Text> Fee;
    engine::Ref<ui::HorizontalSelector> JokerSelector;  // the end score; absent on the Hokm panel
    engine::Ref<ui::HorizontalSelector> ScoreTypeSelector;  // shows the kept score type
    std::array<std::string, 4> Scores;
    bool IsJoker = false;
    bool IsNares = false;
    // Until the first frame the selectors' callbacks (fired while the panel opens) make no sound.
    bool FirstTime = true;

    void OnGameModeChange(int value);
    void OnEndScoreChange(int index);
    void OnScoreTypeChange(int value);

    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    void Page() const;
    void RebuildScores();
};
