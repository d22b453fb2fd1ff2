/*
 * Turns enabling and disabling into lifecycle callbacks, hands a component's routines to its app,
 * and answers which frame passes it belongs to. SetEnabled sets its flags before each callback, so
 * a nested call sees the new state.
 */
#include "platform/engine/Component.h"

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Guard.h"

namespace engine {

namespace {
using detail::Guard;
}  // namespace

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && !IsDestroying() && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // Only a component in the pass list matters to it (and the list checks the flag itself).
    if (gameObject_ && framed_) ++gameObject_->app().activityEpoch_;
    enabled_ = on;
    // On an inactive object the new flag is kept, but no callback runs.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || IsDestroying()) return;
    if (on) {
        if (!awoken_) {
            awoken_ = true;
            Guard([&] { Awake(); });
        }
        // Awake may have disabled the component again, or a nested call may already have run
        // OnEnable, so both flags are read afresh.
        if (enabled_ && !enableCalled_) {
            enableCalled_ = true;
            Guard([&] { OnEnable(); });
        }
    } else if (enableCalled_) {
        enableCalled_ = false;
        Guard([&] { OnDisable(); });
        StopAllCoroutines();
    }
}

RoutineHandle Component::StartCoroutine(Routine r) {
    if (!gameObject_) return {};
    return gameObject_->app().StartRoutine(this, std::move(r));
}

void Component::StopAllCoroutines() {
    if (gameObject_ && startedRoutines_) gameObject_->app().StopRoutinesOf(this);
}

bool App::TakesFrameCalls(const Component& c) { return c.framed_; }
// A component not yet started is listed even without an Update of its own, so that its Start is
// reached.
bool App::InUpdatePass(const Component& c) { return c.updates_ || !c.started_; }
bool App::InLatePass(const Component& c) { return c.lateUpdates_; }
bool App::HasFramed(const GameObject& g) { return g.framedBelow_ > 0; }

}  // namespace engine
