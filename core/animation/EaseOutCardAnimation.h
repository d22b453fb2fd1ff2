#pragma once
// A card move that starts fast and settles softly: position, turn and scale on the strong
// ease-out curve.
#include "core/animation/AbstractCardAnimation.h"

class EaseOutCardAnimation : public AbstractCardAnimation {
public:
    using AbstractCardAnimation::AbstractCardAnimation;
    using AbstractCardAnimation::MoveCard;

    ui::Easing Ease() const override { return ui::EaseType::StrongOut; }
    ui::Tween MoveCard(engine::GameObject* cardObject, engine::Vec3 to, float time) override;
};
