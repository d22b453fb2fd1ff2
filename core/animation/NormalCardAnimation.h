#pragma once
// A card move whose position follows the strong ease-in-out curve, like its turn and scale.
#include "core/animation/AbstractCardAnimation.h"

class NormalCardAnimation : public AbstractCardAnimation {
public:
    using AbstractCardAnimation::AbstractCardAnimation;
    using AbstractCardAnimation::MoveCard;

    ui::Tween MoveCard(engine::GameObject* cardObject, engine::Vec3 to, float time) override;
};
