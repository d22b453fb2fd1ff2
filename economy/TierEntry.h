#pragma once
// One button of the tier board's tier list.
#include "core/presentation/Tier.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class Localization;
class ImageManager;
class LeaderBoardManager;
namespace ui {
class Image;
class Text;
}  // namespace ui

class TierEntry : public engine::Cloneable<TierEntry> {
public:
    Localization* Translator = nullptr;
    ImageManager* MyImageManager = nullptr;
    Tier CurrentTier = Tier::Hematite;
    engine::Color Select{0.95f, 0.75f, 0.2f, 0.9f};
    engine::Color UnSelect{1, 1, 1, 0.15f};
    engine::Ref<ui::Image> Background;
    engine::Ref<ui::Image> TierImage;
    engine::Ref<ui::Text> TierName;
    engine::Ref<LeaderBoardManager> LeaderBoardManagerInstance;

    void Init(Tier tier);
    void OnClick();
    // A copy of the template takes its own widgets and button.
    void Awake() override;
};
