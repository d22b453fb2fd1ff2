/*
 * Runs the frame loop of one app and owns its scene roots, routines, systems, stored preferences
 * and statics. Each tick moves the clocks on, runs posted work, updates, routines and late updates
 * with systems between them, and only then deletes what was queued and loads a requested scene.
 * User callbacks may add, remove or destroy things at any point, so the passes work on fixed
 * counts, marks and Refs that turn null. activityEpoch_ tells the update passes when their cached
 * lists are out of date. NextWakeTime tells a caller how long the next tick can wait.
 */
#include "platform/engine/App.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/Guard.h"

namespace engine {

namespace {

using detail::Guard;

// Uses the low four bits of each draw, giving 32 hex digits.
std::string MakeDeviceId(Random& r) {
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 32; ++i) s += hex[r.NextU64() & 15];
    return s;
}
}  // namespace

App::App(AppOptions options)
    : options_(std::move(options)),
      prefs_(std::make_unique<Prefs>(options_.prefsPath)),
      secure_(std::make_unique<SecureStorage>(options_.securePath)),
      random_(options_.seed) {
    log_.echo = options_.echoLog;
    // A generator of its own, so making the id takes nothing from random_. Mixing in the name
    // gives apps that share a seed different ids, while the same seed and name give the same id
    // again.
    Random idSource(options_.seed ^ std::hash<std::string>{}(options_.name));
    device_.uniqueIdentifier = MakeDeviceId(idSource);
}

App::~App() {
    // Callbacks run by the destruction below must find this app as the current one.
    Scope s(*this);
    // Destroying objects can create new roots, hence the rounds; 64 bounds them if that never
    // ends. The Refs matter because destroying one root may take another in the list with it.
    for (int guard = 0; guard < 64 && !roots_.empty(); ++guard) {
        std::vector<Ref<GameObject>> all;
        for (auto& r : roots_) all.emplace_back(r.get());
        for (auto& r : all)
            if (r) GameObject::DestroyImmediate(r.get());
    }
    roots_.clear();
    for (auto& r : routines_) r->DestroyFrames();
    routines_.clear();
    routineWakes_.stale = true;
    // Saved after the objects are gone, so that what their last callbacks wrote is kept.
    prefs_->Save();
    secure_->Save();
    // Newest first, so a static can still use those made before it while it is destroyed.
    while (!statics_.empty()) {
        // A static's destructor may still look others up: its own slot goes with it.
        void* gone = statics_.back().get();
        std::replace(staticSlots_.begin(), staticSlots_.end(), gone, static_cast<void*>(nullptr));
        statics_.pop_back();
    }
}

std::size_t App::NextStaticSlot() {
    // One counter for the whole process, and atomic: no two calls get the same slot, whichever app
    // or thread asks.
    static std::atomic<std::size_t> next{0};
    return next++;
}

void App::NoCurrent() { throw std::logic_error("engine: no app is current"); }

// Scopes nest: each remembers the app that was current before it and puts it back, so they must
// end in reverse order.
App::Scope::Scope(App& a) : prev_(current_) { current_ = &a; }
App::Scope::~Scope() { current_ = prev_; }

void App::tick(float dt) {
    Scope scope(*this);
    inTick_ = true;
    // Time does not run backwards: a negative step counts as zero.
    if (dt < 0) dt = 0;
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    // Only time follows timeScale. With dt 0.02 and a scale of 0.5, time gains 0.01 and
    // unscaledTime 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;

    RunPosted();
    RunSystems(Phase::BeforeUpdate);
    RunUpdates(false);
    RunRoutines();
    RunSystems(Phase::AfterRoutines);
    RunUpdates(true);
    RunSystems(Phase::AfterLateUpdate);
    // Deletion and scene loading come after the passes, so an object queued for destruction lives
    // to the end of its frame.
    FlushDestroyed();
    if (pendingScene_) DoSceneLoad();
    if (prefs_->Dirty()) prefs_->Save();
    secure_->Save();
    inTick_ = false;
}

namespace {

// The components of the active part of the tree that have frame calls, in tree order, for each
// of the two passes.
void CollectRunnable(GameObject& g, std::vector<Component*>& updates, std::vector<Component*>& lates) {
    // Returning here leaves out the children as well.
    if (!g.activeSelf() || g.IsDestroying() || !App::HasFramed(g)) return;
    for (auto& c : g.components()) {
        if (!App::TakesFrameCalls(*c)) continue;
        if (App::InUpdatePass(*c)) updates.push_back(c.get());
        if (App::InLatePass(*c)) lates.push_back(c.get());
    }
    for (auto& ch : g.children()) CollectRunnable(*ch, updates, lates);
}

}  // namespace

void App::RunUpdates(bool late) {
    // Added components wait for the next frame. The pass goes over the list in place: only a
    // pass inside this one rebuilds it, and then the old lists stay alive, unchanged, until the
    // outermost pass ends.
    if (passListEpoch_ != activityEpoch_) {
        // Moving a vector keeps its buffer, so the raw list pointer an outer pass holds stays
        // valid.
        if (updatePasses_ > 0) {
            retiredLists_.push_back(std::move(updateList_));
            retiredLists_.push_back(std::move(lateList_));
        }
        updateList_.clear();
        lateList_.clear();
        for (auto& r : roots_) CollectRunnable(*r, updateList_, lateList_);
        passListEpoch_ = activityEpoch_;
    }
    std::vector<Component*>& passList = late ? lateList_ : updateList_;
    // Taken as pointer and size because passList names a member that a nested pass may refill.
    Component** const list = passList.data();
    const std::size_t size = passList.size();
    const std::uint64_t epoch = activityEpoch_;
    ++updatePasses_;

    // Components deleted since this pass last looked are struck from its list (a deletion is
    // always a change of activity too, so the next pass gets a fresh list anyway).
    std::size_t seen = destroyedInPass_.size();
    auto dropDeleted = [&] {
        for (std::size_t d = seen; d < destroyedInPass_.size(); ++d)
            for (std::size_t j = 0; j < size; ++j)
                if (list[j] == destroyedInPass_[d]) list[j] = nullptr;
        seen = destroyedInPass_.size();
    };
    // Until something changed activity, the objects of the collected components are still active.
    auto runnable = [&](Component* c) {
        if (!c) return false;
        if (activityEpoch_ == epoch) return c->enabled() && !c->IsDestroying();
        return c->isActiveAndEnabled();
    };

    for (std::size_t i = 0; i < size; ++i) {
        Component* c = list[i];
        if (!runnable(c)) continue;
        if (!late) {
            if (!c->started_) {
                // Set before the call, so neither a throwing Start nor a pass nested inside it
                // leads to a second Start.
                c->started_ = true;
                Guard([&] { c->Start(); });
                if (destroyedInPass_.size() != seen) dropDeleted();
                // Reads list[i] again, not c: Start may have deleted the component, and
                // dropDeleted has then put null there. A component that disabled itself in Start
                // gets no Update either.
                if (!runnable(list[i])) continue;
            }
            // A component whose Start has not run yet, for example one enabled between the passes,
            // gets no LateUpdate this frame.
            if (c->updates_) Guard([&] { c->Update(); });
        } else if (c->started_) {
            Guard([&] { c->LateUpdate(); });
        }
        if (destroyedInPass_.size() != seen) dropDeleted();
    }

    // Only the outermost pass clears these: the passes around a nested one still need the
    // deletions and the old lists.
    if (--updatePasses_ == 0) {
        destroyedInPass_.clear();
        retiredLists_.clear();
    }
}

bool App::WaitOver(const RoutineState& s) const {
    const auto& w = s.wait;
    constexpr double eps = 1e-6;
    switch (w.kind) {
        case RoutineWait::Kind::None: return true;
        case RoutineWait::Kind::Frame: return time_.frameCount > w.frame;
        case RoutineWait::Kind::Seconds: return time_.frameCount > w.frame && time_.time + eps >= w.wake;
        case RoutineWait::Kind::Realtime:
            return time_.frameCount > w.frame && time_.unscaledTime + eps >= w.wake;
        case RoutineWait::Kind::Until: {
            if (time_.frameCount <= w.frame) return false;
            bool ok = false;
            // No condition counts as met; one that throws leaves ok false.
            Guard([&] { ok = !w.until || w.until(); });
            return ok;
        }
    }
    return true;
}

void App::Resume(RoutineState& s) {
    routineWakes_.stale = true;
    if (s.stack.empty()) {
        s.done = true;
        routinesEnded_ = true;
        return;
    }
    // While this is set, the sweep in RunRoutines leaves the frames alone, as code in them is
    // still on the call stack. A routine stopped from within is therefore cleaned up below, once
    // resume has returned.
    s.running = true;
    // Cleared before resuming, because the routine writes its next wait while it runs.
    s.wait = {};
    // Innermost routine of the stack, held as a copy since the stack can change during the call.
    auto leaf = s.stack.back();
    leaf.resume();
    routineWakes_.stale = true;  // again: the routine may have asked for the wakes meanwhile
    s.running = false;
    if (s.done || s.failed || s.stopped) {
        routinesEnded_ = true;
        s.DestroyFrames();
    }
}

// Runs the routine up to its first wait before returning, so the handle may already belong to a
// finished one. An invalid routine gives an empty handle silently, an absent or inactive owner
// gives one with an error logged.
RoutineHandle App::StartRoutine(Component* owner, Routine r) {
    if (!r.Valid()) return {};
    if (!owner || !owner->isActiveAndEnabled()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        (owner && owner->gameObject() ? owner->gameObject()->name : std::string("?")) +
                        "' is inactive");
        return {};
    }
    // Lets StopRoutinesOf skip the search for components that never started a routine.
    owner->startedRoutines_ = true;
    auto s = std::allocate_shared<RoutineState>(detail::SmallBlockAllocator<RoutineState>{});
    s->id = ++nextRoutineId_;
    s->app = this;
    s->owner = owner;
    // The raw owner pointer may outlive the component; ownerLife is tested first wherever owner is
    // followed.
    s->ownerLife = owner;
    auto h = r.Release();
    h.promise().state = s.get();
    s->stack.push_back(h);
    // Listed before its first run, so that a stop requested during that run finds it.
    routines_.push_back(s);
    Resume(*s);
    return RoutineHandle(s);
}

void App::StopRoutinesOf(Component* owner) {
    if (owner && !owner->startedRoutines_) return;
    for (auto& s : routines_)
        if (s->owner == owner) s->Stop();
}

void App::RunRoutines() {
    // Nothing leaves routines_ before the sweep below, and routines started meanwhile are
    // appended and wait for the next frame: the first n entries are this frame's.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->done || s->stopped || s->failed) continue;
        // An inactive owner ends its routines for good; enabling it again does not resume them.
        if (!s->ownerLife || !s->owner->isActiveAndEnabled()) {
            s->Stop();
            continue;
        }
        if (WaitOver(*s)) Resume(*s);
    }
    // Most frames no routine ends: the sweep is then left out.
    if (!routinesEnded_) return;
    // Cleared before the sweep, which may set it again for a routine still running.
    routinesEnded_ = false;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [this](const std::shared_ptr<RoutineState>& s) {
                                       if (s->done || s->stopped || s->failed) {
                                           if (!s->running) s->DestroyFrames();
                                           else routinesEnded_ = true;  // swept once it is back
                                           return !s->running;
                                       }
                                       return false;
                                   }),
                   routines_.end());
}

void App::FlushDestroyed() {
    // Callbacks may queue more, so the queues are worked off in rounds; what is left after 16
    // waits for the next tick. Each queue is moved out first, so additions go to the next round
    // and do not disturb the loop.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++guard) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            GameObject* g = c->gameObject();
            if (c->enableCalled_) {
                // Cleared before the call, so OnDisable cannot run twice for one enabling.
                c->enableCalled_ = false;
                Guard([&] { c->OnDisable(); });
            }
            // Checked after each callback, since OnDisable or OnDestroy may itself have destroyed
            // the component.
            if (!ref) continue;
            if (c->awoken_) Guard([&] { c->OnDestroy(); });
            if (!ref) continue;
            StopRoutinesOf(c);
            c->EndLife();
            if (c->framed_) {
                g->CountFramed(-1);
                // Forces the update lists to be rebuilt; otherwise the next pass would follow a
                // pointer to the component erased below.
                ++activityEpoch_;
            }
            auto& list = g->components_;
            list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
        }
        auto gos = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : gos)
            if (ref) GameObject::DestroyImmediate(ref.get());
    }
}

void App::RegisterScene(const std::string& name, SceneBuilder builder) {
    // Registering a name again replaces its builder but keeps its index.
    if (!scenes_.count(name)) sceneOrder_.push_back(name);
    scenes_[name] = std::move(builder);
}

bool App::HasScene(const std::string& name) const { return scenes_.count(name) > 0; }

void App::LoadScene(const std::string& name) {
    if (!scenes_.count(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it is not registered");
        return;
    }
    // Only a request: the load happens at the end of a tick, and a later call before then replaces
    // this one.
    pendingScene_ = name;
}

void App::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneOrder_.size())) {
        Debug::LogError("Scene index " + std::to_string(buildIndex) + " is out of range");
        return;
    }
    pendingScene_ = sceneOrder_[buildIndex];
}

// Gives the place in order of first registration, or -1 when the active name is not registered.
int App::activeSceneIndex() const {
    auto it = std::find(sceneOrder_.begin(), sceneOrder_.end(), activeScene_);
    return it == sceneOrder_.end() ? -1 : static_cast<int>(it - sceneOrder_.begin());
}

void App::DoSceneLoad() {
    Scope scope(*this);
    std::string name = *pendingScene_;
    // Cleared before the builder runs, so a scene it asks for is kept for the next tick.
    pendingScene_.reset();
    // Gathered first, as destroying changes roots_. Only the root's keepOnLoad_ counts; its
    // children stay or go with it.
    std::vector<Ref<GameObject>> doomed;
    for (auto& r : roots_)
        if (!r->keepOnLoad_) doomed.emplace_back(r.get());
    for (auto& r : doomed)
        if (r) GameObject::DestroyImmediate(r.get());
    activeScene_ = name;
    // A copy, so the builder can register its own scene anew without replacing the function being
    // run.
    auto builder = scenes_[name];
    Guard([&] { builder(*this); });
    sceneLoaded.Raise(name);
}

void App::SetFocus(bool focused) {
    Scope scope(*this);
    focused_ = focused;
    // The components are gathered before the first callback, which may change the tree. Each is
    // then checked again, as an earlier callback may have destroyed or disabled it.
    std::vector<Ref<Component>> list;
    for (auto& r : roots_) {
        std::function<void(GameObject&)> collect = [&](GameObject& g) {
            if (!g.activeSelf()) return;
            for (auto& c : g.components()) list.emplace_back(c.get());
            for (auto& ch : g.children()) collect(*ch);
        };
        collect(*r);
    }
    for (auto& ref : list)
        if (ref && ref->isActiveAndEnabled()) Guard([&] { ref->OnApplicationFocus(focused); });
    focusChanged.Raise(focused);
}

std::uint64_t App::AddSystem(Phase phase, std::function<void()> fn) {
    auto& ph = systems_[static_cast<int>(phase)];
    ph.list.push_back(std::make_unique<System>(System{++nextSystemId_, phase, std::move(fn)}));
    // An empty function still gets an id, but is marked removed at once, so it is not called and a
    // later pass drops it.
    if (!ph.list.back()->fn) {
        ph.list.back()->removedAt = ++removals_;
        ph.anyRemoved = true;
    }
    return nextSystemId_;
}

void App::RemoveSystem(std::uint64_t id) {
    for (auto& ph : systems_)
        for (auto& s : ph.list)
            if (s->id == id && !s->removedAt) {
                // Only marked here, because a pass may be going over the list. Removing the same
                // id twice changes nothing.
                s->removedAt = ++removals_;
                ph.anyRemoved = true;
            }
}

void App::RunSystems(Phase p) {
    auto& ph = systems_[static_cast<int>(p)];
    if (ph.list.empty()) return;
    // The systems listed when the pass began: those added meanwhile come after n, and one
    // removed meanwhile carries a later removal number.
    const std::size_t n = ph.list.size();
    const std::uint64_t mark = removals_;
    ++ph.passes;
    for (std::size_t i = 0; i < n; ++i) {
        System* s = ph.list[i].get();
        // With mark 4, a system removed during the pass gets number 5 and still runs this once;
        // the next pass starts with a mark of at least 5 and skips it.
        if (!s->removedAt || s->removedAt > mark) Guard(s->fn);
    }
    // Erasing shifts the entries, so it waits until no outer pass is still counting through them.
    if (--ph.passes == 0 && ph.anyRemoved) {
        std::erase_if(ph.list, [](const std::unique_ptr<System>& s) { return s->removedAt != 0; });
        ph.anyRemoved = false;
    }
}

// The function gives the unscaled time of its next need, or nothing. The id comes from the same
// counter as those of systems.
std::uint64_t App::AddWakeSource(std::function<std::optional<double>()> fn) {
    wakeSources_.push_back({++nextSystemId_, std::move(fn), {}});
    return nextSystemId_;
}

std::uint64_t App::AddWakeSource(std::function<std::optional<double>(double within)> fn) {
    wakeSources_.push_back({++nextSystemId_, {}, std::move(fn)});
    return nextSystemId_;
}

void App::RemoveWakeSource(std::uint64_t id) {
    std::erase_if(wakeSources_, [id](const WakeSource& s) { return s.id == id; });
}

void App::RefreshRoutineWakes() const {
    RoutineWakes w;
    w.stale = false;
    for (auto& s : routines_) {
        if (s->done || s->stopped || s->failed) continue;
        switch (s->wait.kind) {
            case RoutineWait::Kind::Seconds:
                if (!w.anySeconds || s->wait.wake < w.seconds) w.seconds = s->wait.wake;
                w.anySeconds = true;
                break;
            case RoutineWait::Kind::Realtime:
                if (!w.anyRealtime || s->wait.wake < w.realtime) w.realtime = s->wait.wake;
                w.anyRealtime = true;
                break;
            default:
                // Frame and condition waits have no known time, so they call for a tick at once.
                w.anyNow = true;
                break;
        }
    }
    routineWakes_ = w;
}

// No real wake lies that far in the past, so the search does not stop early and the true earliest
// time comes back.
std::optional<double> App::NextWakeTime() const { return NextWakeTime(-1e300); }

// Stops at the first time no more than within seconds away, which need not be the earliest: at now
// 10 and within 0.5, a routine due at 10.3 is returned although a wake source might say 10.1.
// Nothing waiting gives no value.
std::optional<double> App::NextWakeTime(double within) const {
    std::optional<double> best;
    const double now = time_.unscaledTime;
    auto take = [&](double t) {
        if (!best || t < *best) best = t;
        return *best - now <= within;
    };
    if (pendingScene_ || !destroyQueue_.empty())
        if (take(now)) return best;
    if (routineWakes_.stale) RefreshRoutineWakes();
    // The earliest of each kind stands for its kind: every time is the same rising function of
    // its wake.
    if (routineWakes_.anyNow && take(now)) return best;
    // Turns scaled time left into unscaled: a wake at 12 with time 10 and scale 0.5 is 4 s away.
    // At scale 0 such a wait gets no nearer, and skipping it also avoids dividing by zero.
    if (routineWakes_.anySeconds && time_.timeScale > 0 &&
        take(now + (routineWakes_.seconds - time_.time) / time_.timeScale))
        return best;
    if (routineWakes_.anyRealtime && take(routineWakes_.realtime)) return best;
    for (const WakeSource& s : wakeSources_) {
        std::optional<double> t;
        try {
            if (s.within) t = s.within(within);
            else if (s.fn) t = s.fn();
        } catch (...) {
            // A source that throws counts as due now, so an error cannot put off the tick.
            t = now;
        }
        if (t && take(*t)) return best;
    }
    return best;
}

// May be called from any thread; the function runs at the start of the next tick, on the thread
// that ticks.
void App::Post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(postMutex_);
    posted_.push_back(std::move(fn));
    anyPosted_.store(true, std::memory_order_release);
}

void App::RunPosted() {
    // Spares the lock on ticks with nothing posted. A post that just misses this check is found by
    // the next one.
    if (!anyPosted_.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // Swapped out so the functions run without the lock: one that calls Post does not
        // deadlock, and its addition waits for the next tick. Clearing the flag under the lock
        // keeps a post made at that moment from being lost.
        run.swap(posted_);
        anyPosted_.store(false, std::memory_order_relaxed);
    }
    for (auto& f : run) Guard(f);
}

std::size_t App::objectCount() const {
    std::size_t n = 0;
    for (auto& r : roots_) const_cast<GameObject&>(*r).Walk([&](GameObject&) { ++n; });
    return n;
}

}  // namespace engine
