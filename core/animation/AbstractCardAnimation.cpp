#include "core/animation/AbstractCardAnimation.h"

#include <array>
#include <exception>
#include <unordered_map>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/presentation/AudioManger.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"

namespace {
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

engine::Routine AbstractCardAnimation::MoveCard() { return Run(weak_from_this().lock(), this); }

namespace {

// The tweens of each card's latest move, so the next move can stop exactly those: a flip or a
// wobble running on the card is left alone (stopping a flip midway left the card squashed).
struct CardMoveTweens {
    std::unordered_map<const engine::GameObject*, std::array<ui::Tween, 3>> byCard;
};

std::array<ui::Tween, 3>& LatestMove(const engine::GameObject* go) {
    auto& moves = engine::App::Current().Statics<CardMoveTweens>().byCard;
    // Forget moves that are over, so the table does not grow with every card ever moved.
    if (moves.size() > 256)
        std::erase_if(moves, [](const auto& m) {
            return !m.second[0].IsActive() && !m.second[1].IsActive() && !m.second[2].IsActive();
        });
    return moves[go];
}

// The card's latest move, if it has one on record.
std::array<ui::Tween, 3>* FindLatestMove(const engine::GameObject* go) {
    auto& moves = engine::App::Current().Statics<CardMoveTweens>().byCard;
    auto it = moves.find(go);
    return it == moves.end() ? nullptr : &it->second;
}

}  // namespace

std::array<ui::Tween, 3>& AbstractCardAnimation::TakeOver(engine::GameObject* go) {
    // A move takes the card over: an earlier, longer move must not carry it back afterwards.
    auto& latest = LatestMove(go);
    for (const ui::Tween& t : latest) t.Kill();
    return latest;
}

void AbstractCardAnimation::Jump(Card* c) {
    // A card with no move on record has nothing to stop, and needs no entry for a jump.
    if (auto* latest = FindLatestMove(c->gameObject())) {
        for (const ui::Tween& t : *latest) t.Kill();
        *latest = {};
    }
    auto& t = c->transform();
    t.SetPosition({destination.x, destination.y, 0});
    t.SetRotation(rotation);
    if (ScaleDown) t.SetLocalScale(ScaleDownVector);
}

void AbstractCardAnimation::StartTweens(Card* c) {
    engine::GameObject* go = c->gameObject();
    auto& latest = TakeOver(go);
    latest = {MoveCard(go, {destination.x, destination.y, 0}, AnimationTime),
              ui::Tweener::RotateLocal(go, rotation.EulerAngles(), AnimationTime).SetEase(Ease()),
              ScaleDown ? ScaleCard(go, ScaleDownVector, AnimationTime) : ui::Tween{}};
}

bool AbstractCardAnimation::JumpNow() {
    Card* c = card.get();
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

    CallAnimationFunction(self->PreAnimation, self->card.get());
    if (auto* audio = AudioManger::instance()) audio->PlaySound(self->Sound);
    if (self->Sound == "Dagger" || self->Sound == "Slam") Utils::Shake();
    // The pre-callback may have destroyed the card; its tweens then have no target.
    if (Card* live = self->card.get()) self->StartTweens(live);

    if (self->Wait) {
        co_await self->WaitClass;
        CallAnimationFunction(self->PostAnimation, self->card.get());
        self->finished = true;
    } else {
        self->finished = true;
        co_await self->WaitClass;
        CallAnimationFunction(self->PostAnimation, self->card.get());
    }
}
