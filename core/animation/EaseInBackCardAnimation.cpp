/*
 * Tweens a card to its target on the in-back curve, whatever Ease() returns.
 */
#include "core/animation/EaseInBackCardAnimation.h"

#include "platform/ui/tween/Tweener.h"

ui::Tween EaseInBackCardAnimation::MoveCard(engine::GameObject* cardObject, engine::Vec3 to, float time) {
    return ui::Tweener::Move(cardObject, to, time).SetEase(ui::EaseType::InBack);
}
