#pragma once
// One card move of the card animator's queue: where a card goes, how it turns, how long it takes,
// how long it waits first, whether it holds the queue, whether it shrinks to pile scale, the sound
// it makes and the callbacks run with the card before and after the move. The animator starts
// MoveCard() as a routine and then only reads `finished`.
//
// The routine, in order: wait Delay; a card destroyed meanwhile ends the move (finished, nothing
// else); with Animate: PreAnimation, Sound, a screen shake for "Dagger" and "Slam", the position,
// rotation and scale tweens, then either (Wait) AnimationTime later PostAnimation and finished, or
// finished at once and PostAnimation AnimationTime later. Without Animate the card jumps into
// place and only finished is set. A callback whose card was destroyed during the move gets null.
#include <array>
#include <memory>
#include <string>

#include "core/constants/Callbacks.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/ui/tween/Easing.h"
#include "platform/ui/tween/Tween.h"

class Card;

namespace engine {
class GameObject;
}

class AbstractCardAnimation : public std::enable_shared_from_this<AbstractCardAnimation> {
public:
    AbstractCardAnimation(Card* card, engine::Vec2 destination, engine::Quat rotation, float time, float delay,
                          bool smooth, bool wait, bool scale_down, std::string sound, AnimationFunc pre_func,
                          AnimationFunc post_func);
    virtual ~AbstractCardAnimation() = default;
    AbstractCardAnimation(const AbstractCardAnimation&) = delete;
    AbstractCardAnimation& operator=(const AbstractCardAnimation&) = delete;

    bool finished = false;
    engine::Ref<Card> card;
    engine::Vec2 destination;
    engine::Quat rotation;
    float AnimationTime;
    bool Animate;
    bool Wait;
    bool ScaleDown;
    // Pile scale, taken from Constants::CARD_SCALE_DOWN() when a move that scales down is made.
    engine::Vec3 ScaleDownVector;
    engine::WaitForSeconds WaitClass;
    AnimationFunc PostAnimation;
    AnimationFunc PreAnimation;
    float Delay;
    std::string Sound;

    // Curve of the rotation and scale tweens.
    virtual ui::Easing Ease() const { return ui::EaseType::StrongInOut; }
    // Starts the tween of the card object's world position.
    virtual ui::Tween MoveCard(engine::GameObject* cardObject, engine::Vec3 to, float time) = 0;
    // Starts the tween of the card object's local scale with Ease().
    virtual ui::Tween ScaleCard(engine::GameObject* cardObject, engine::Vec3 scale, float time);

    // The move's routine. When the move is held by a shared_ptr the routine keeps it alive.
    engine::Routine MoveCard();
    // What the routine of a move without Animate and Delay does, done at once: the card jumps
    // into place (a destroyed card is skipped) and finished is set. Whether the card was there.
    bool JumpNow();

    // Runs one callback; an exception is logged as an error and the move goes on.
    static void CallAnimationFunction(const AnimationFunc& func, Card* card);

private:
    static engine::Routine Run(std::shared_ptr<AbstractCardAnimation> keep, AbstractCardAnimation* self);
    // Stops the card's latest move; its entry, for the new move's tweens.
    static std::array<ui::Tween, 3>& TakeOver(Card* c);
    void Jump(Card* c);
    void StartTweens(Card* c);
};
