/*
 * Tweens a card's position on the curve that the Ease() override returns.
 */
#include "core/animation/EaseOutCardAnimation.h"

#include "platform/ui/tween/Tweener.h"

ui::Tween EaseOutCardAnimation::MoveCard(engine::GameObject* cardObject, engine::Vec3 to, float time) {
    return ui::Tweener::Move(cardObject, to, time).SetEase(Ease());
}
