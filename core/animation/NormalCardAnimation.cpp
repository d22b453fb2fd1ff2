/*
 * Tweens a card's position on the inherited Ease(), without a curve of its own.
 */
#include "core/animation/NormalCardAnimation.h"

#include "platform/ui/tween/Tweener.h"

ui::Tween NormalCardAnimation::MoveCard(engine::GameObject* cardObject, engine::Vec3 to, float time) {
    return ui::Tweener::Move(cardObject, to, time).SetEase(Ease());
}
