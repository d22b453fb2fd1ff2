#pragma once
// Shows a caption only while what it names is shown: any of a few objects is active, or a text
// has something to say. Applied on Refresh, which the scene calls once the fields are set and
// whenever the table reports a change (AbstractGame::OnLabelsChanged), not every frame.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}
namespace ui {
class Text;
}

namespace TableScene {

class ShownWithAny : public engine::Component {
public:
    engine::Ref<engine::GameObject> shown;
    std::array<engine::Ref<engine::GameObject>, 7> any{};
    engine::Ref<ui::Text> nonEmpty;

    void Refresh();
};

}  // namespace TableScene
