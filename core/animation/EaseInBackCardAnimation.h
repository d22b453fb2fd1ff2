#pragma once
// A card move that first backs off slightly, then accelerates into place (ease-in-back);
// it turns and scales on the strong ease-in-out curve.
#include "core/animation/AbstractCardAnimation.h"

class EaseInBackCardAnimation : public AbstractCardAnimation {
public:
    using AbstractCardAnimation::AbstractCardAnimation;
    using AbstractCardAnimation::MoveCard;

    ui::Tween MoveCard(engine::GameObject* cardObject, engine::Vec3 to, float time) override;
};
