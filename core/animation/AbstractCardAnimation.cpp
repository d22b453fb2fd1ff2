/*
 * Carries out one card's move, either as a coroutine over several frames or at once through
 * JumpNow. MoveCard starts Run, which looks the card up again after its waits and callbacks,
 * because the card can be destroyed in between. The tweens of a move are kept in the card's
 * latestMove, so a later move or jump can find and stop them. Both JumpNow and an unanimated Run
 * place the card through Jump.
 */
#include "core/animation/AbstractCardAnimation.h"

#include <array>
#include <exception>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/presentation/AudioManger.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"

namespace {
// Shrinks width and height alike and leaves depth at 1.
engine::Vec3 PileScale() {
    const float d = Constants::CARD_SCALE_DOWN();
    return {d, d, 1};
}
}  // namespace

AbstractCardAnimation::AbstractCardAnimation(Card* card_, engine::Vec2 destination_, engine::Quat rotation_,
                                             float time, float delay, bool smooth, bool wait, bool scale_down,
                                             std::string sound, AnimationFunc pre_func, AnimationFunc post_func)
    : card(card_),
      destination(destination_),
      rotation(rotation_),
      AnimationTime(time),
      Animate(smooth),
      Wait(wait),
      ScaleDown(scale_down),
      ScaleDownVector(scale_down ? PileScale() : engine::Vec3{1, 1, 1}),
      WaitClass(time),
      PostAnimation(std::move(post_func)),
      PreAnimation(std::move(pre_func)),
      Delay(delay),
      Sound(std::move(sound)) {}

ui::Tween AbstractCardAnimation::ScaleCard(engine::GameObject* cardObject, engine::Vec3 scale, float time) {
    return ui::Tweener::Scale(cardObject, scale, time).SetEase(Ease());
}

// Nothing thrown by a callback gets past here; otherwise it would end Run before `finished` is
// set, and whoever waits on that flag would wait for good.
void AbstractCardAnimation::CallAnimationFunction(const AnimationFunc& func, Card* c) {
    if (func.Empty()) return;
    try {
        func.Raise(c);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    } catch (...) {
        engine::Debug::LogError("Card move callback failed");
    }
}

// weak_from_this gives an empty pointer, not an exception, for a move no shared_ptr owns. The
// caller must then keep the move alive until the routine ends.
engine::Routine AbstractCardAnimation::MoveCard() { return Run(weak_from_this().lock(), this); }

std::array<ui::Tween, 3>& AbstractCardAnimation::TakeOver(Card* c) {
    // A move takes the card over: an earlier, longer move must not carry it back afterwards.
    for (const ui::Tween& t : c->latestMove)
        if (t.id()) t.Kill();
    return c->latestMove;
}

void AbstractCardAnimation::Jump(Card* c) {
    // A card with no move on record has nothing to stop.
    for (ui::Tween& t : c->latestMove)
        if (t.id()) {
            t.Kill();
            // Emptying the handle means the next move finds no id and skips the kill.
            t = {};
        }
    auto& t = c->transform();
    t.SetPosition({destination.x, destination.y, 0});
    t.SetRotation(rotation);
    if (ScaleDown) t.SetLocalScale(ScaleDownVector);
}

void AbstractCardAnimation::StartTweens(Card* c) {
    engine::GameObject* go = c->gameObject();
    auto& latest = TakeOver(c);
    // The order is position, rotation, scale. An empty tween fills the last place when the move
    // does not scale, so no stopped tween stays on record.
    latest = {MoveCard(go, {destination.x, destination.y, 0}, AnimationTime),
              ui::Tweener::RotateLocal(go, rotation.EulerAngles(), AnimationTime).SetEase(Ease()),
              ScaleDown ? ScaleCard(go, ScaleDownVector, AnimationTime) : ui::Tween{}};
}

bool AbstractCardAnimation::JumpNow() {
    Card* c = card.get();
    // Set before the card is checked, so a destroyed card does not hold up the queue.
    finished = true;
    if (!c || c->IsDestroying()) return false;
    Jump(c);
    return true;
}

engine::Routine AbstractCardAnimation::Run(std::shared_ptr<AbstractCardAnimation> keep, AbstractCardAnimation* self) {
    (void)keep;  // holds the move while its routine runs
    if (self->Delay > 0) co_await engine::WaitForSeconds(self->Delay);

    Card* c = self->card.get();
    if (!c || c->IsDestroying()) {
        self->finished = true;
        co_return;
    }
    if (!self->Animate) {
        self->Jump(c);
        self->finished = true;
        co_return;
    }

    // The card is read from the reference again for each use from here on; `c` may point to a
    // destroyed card once a callback has run.
    CallAnimationFunction(self->PreAnimation, self->card.get());
    if (auto* audio = AudioManger::instance()) audio->PlaySound(self->Sound);
    if (self->Sound == "Dagger" || self->Sound == "Slam") Utils::Shake();
    // The pre-callback may have destroyed the card; its tweens then have no target.
    if (Card* live = self->card.get()) self->StartTweens(live);

    if (self->Wait) {
        co_await self->WaitClass;
        // The callback comes before the flag, so its effects are in place when the animator sees
        // the move as finished.
        CallAnimationFunction(self->PostAnimation, self->card.get());
        self->finished = true;
    } else {
        // The queue may drop the move from here on while the routine still needs its fields;
        // `keep` holds it until PostAnimation has run.
        self->finished = true;
        co_await self->WaitClass;
        CallAnimationFunction(self->PostAnimation, self->card.get());
    }
}
