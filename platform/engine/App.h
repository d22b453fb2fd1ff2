#pragma once
// One running app: its objects and scenes, clock, routines, preferences, random generator, log,
// device facts and every per-app static of the system. Several apps can live side by side in one
// process; code that runs inside an app reaches it through App::Current().
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Device.h"
#include "platform/engine/Event.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace engine {

class GameObject;
class Component;

struct AppOptions {
    std::string name = "app";
    std::string prefsPath;   // empty: preferences in memory
    std::string securePath;  // empty: secure storage in memory
    std::uint64_t seed = 0x5EED;
    bool echoLog = true;
};

class App {
public:
    using SceneBuilder = std::function<void(App&)>;
    enum class Phase { BeforeUpdate, AfterRoutines, AfterLateUpdate };

    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The app whose code is running; an error when none is.
    static App& Current() {
        if (!current_) [[unlikely]] NoCurrent();
        return *current_;
    }
    static App* CurrentOrNull() { return current_; }

    // Makes an app current for a block of code.
    class Scope {
    public:
        explicit Scope(App& a);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        App* prev_;
    };

    // One frame of dt real seconds.
    void tick(float dt);

    const std::string& name() const { return options_.name; }
    Time& time() { return time_; }
    Prefs& prefs() { return *prefs_; }
    SecureStorage& secure() { return *secure_; }
    Random& random() { return random_; }
    Logger& log() { return log_; }
    Device& device() { return device_; }

    // Per-app static storage: one T per app, made on first use, destroyed with the app after its
    // objects.
    template <class T>
    T& Statics();

    // ---- scenes ----
    // Scenes in build order; the first registered is the start scene.
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    // Loads at the end of the current frame: every object not kept across loads is destroyed and
    // the scene's builder makes the new ones.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    const std::string& activeScene() const { return activeScene_; }
    int activeSceneIndex() const;
    bool sceneLoadPending() const { return pendingScene_.has_value(); }
    const std::vector<std::string>& buildScenes() const { return sceneOrder_; }
    Event<const std::string&> sceneLoaded;

    // ---- focus and quit ----
    void SetFocus(bool focused);
    bool focused() const { return focused_; }
    Event<bool> focusChanged;
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- services ----
    // A function run once a frame in the given phase (network delivery, tweens...).
    std::uint64_t AddSystem(Phase phase, std::function<void()> fn);
    void RemoveSystem(std::uint64_t id);
    // A source of timed work for fast-forwarding: returns the unscaled time it next needs a frame
    // (a time <= now means "every frame"), or nothing while idle.
    std::uint64_t AddWakeSource(std::function<std::optional<double>()> fn);
    // The same for a source that can stop looking: it is given `within` as NextWakeTime(within)
    // is, and may answer with the first time t it finds where t - now <= within.
    std::uint64_t AddWakeSource(std::function<std::optional<double>(double within)> fn);
    void RemoveWakeSource(std::uint64_t id);
    // The earliest unscaled time at which anything of this app is due; nothing when all is idle.
    std::optional<double> NextWakeTime() const;
    // The same, but it may stop looking once it has found a time no later than `within` seconds
    // from now (any such time then answers "due by then").
    std::optional<double> NextWakeTime(double within) const;
    // Runs fn on this app's main thread during its next frame; callable from any thread.
    void Post(std::function<void()> fn);

    // ---- objects ----
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    std::size_t objectCount() const;

    // Whether the component is in the frame's update passes (see Component::framed_).
    static bool TakesFrameCalls(const Component& c);
    // Whether such a component is listed for the Update pass, and for the LateUpdate pass.
    static bool InUpdatePass(const Component& c);
    static bool InLatePass(const Component& c);
    // Whether the object or anything below it has such a component.
    static bool HasFramed(const GameObject& g);

    // ---- routines (used by Component) ----
    RoutineHandle StartRoutine(Component* owner, Routine r);
    void StopRoutinesOf(Component* owner);
    std::size_t runningRoutines() const { return routines_.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend struct RoutineState;
    void RunUpdates(bool late);
    void RunRoutines();
    void Resume(RoutineState& s);
    void FlushDestroyed();
    void DoSceneLoad();
    void RunSystems(Phase p);
    void RunPosted();
    bool WaitOver(const RoutineState& s) const;

    AppOptions options_;
    Time time_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<SecureStorage> secure_;
    Random random_;
    Logger log_;
    Device device_;

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    std::map<std::string, SceneBuilder> scenes_;
    std::vector<std::string> sceneOrder_;
    std::string activeScene_;
    std::optional<std::string> pendingScene_;

    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::uint64_t nextRoutineId_ = 0;
    // The routines' earliest wake, for fast-forwarding: worked out again only after a routine ran
    // (its wait changed or it ended) or was stopped; most frames no routine does either.
    struct RoutineWakes {
        bool stale = true;
        bool anyNow = false;  // a wait for a frame or a condition
        bool anySeconds = false, anyRealtime = false;
        double seconds = 0;   // earliest wake on the scaled clock
        double realtime = 0;  // earliest wake on the unscaled clock
    };
    mutable RoutineWakes routineWakes_;
    // Whether a listed routine has ended (done, stopped or failed) and waits to be swept out.
    bool routinesEnded_ = false;
    // Callbacks run on a change of activity so far (see GameObject::ActivationChanged).
    std::uint64_t activationCalls_ = 0;
    void RefreshRoutineWakes() const;

    // Held by pointer so a pass runs them in place while systems are added; a removed one is
    // dropped after the pass (a pass still runs one removed during it, as it was listed).
    struct System {
        std::uint64_t id;
        Phase phase;
        std::function<void()> fn;
        std::uint64_t removedAt = 0;  // the removal's number (see removals_), 0 while listed
    };
    // Per phase; a system removed during a pass is taken out once no pass of its phase runs.
    struct PhaseSystems {
        std::vector<std::unique_ptr<System>> list;
        int passes = 0;
        bool anyRemoved = false;
    };
    PhaseSystems systems_[3];
    std::uint64_t removals_ = 0;
    struct WakeSource {
        std::uint64_t id;
        std::function<std::optional<double>()> fn;
        std::function<std::optional<double>(double)> within;
    };
    std::vector<WakeSource> wakeSources_;  // by rising id
    std::uint64_t nextSystemId_ = 0;

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    // Set with each post, so a frame with nothing posted takes no lock.
    std::atomic<bool> anyPosted_{false};

    bool focused_ = true;
    bool quitRequested_ = false;
    bool inTick_ = false;

    // The update passes run over a list of the components with frame calls. Whatever could change
    // which of them may run bumps activityEpoch_, and a component deleted while a pass runs is
    // reported in destroyedInPass_ (kept until the outermost pass ends), so the list needs no
    // per-entry references.
    // The epoch moves only when the change is to a subtree holding such components (see
    // GameObject::framedBelow_), so the list is kept while cards and widgets come and go.
    std::uint64_t activityEpoch_ = 0;
    int updatePasses_ = 0;
    std::vector<const Component*> destroyedInPass_;
    // Pass lists replaced while a pass was still going over them.
    std::vector<std::vector<Component*>> retiredLists_;
    // Components for the Update pass (those with an Update, and those not yet started) and for
    // the LateUpdate pass, in tree order.
    std::vector<Component*> updateList_;
    std::vector<Component*> lateList_;
    std::uint64_t passListEpoch_ = ~0ull;

    // Read on every lookup of a static, so it is reached without a call.
    static inline thread_local App* current_ = nullptr;
    [[noreturn]] static void NoCurrent();

    // Statics by a slot number per type (the same in every app), and in the order they were
    // made, which is the reverse of the order they go in.
    static std::size_t NextStaticSlot();
    template <class T>
    static std::size_t StaticSlot() {
        static const std::size_t slot = NextStaticSlot();
        return slot;
    }
    std::vector<void*> staticSlots_;
    std::vector<std::shared_ptr<void>> statics_;
};

template <class T>
T& App::Statics() {
    const std::size_t slot = StaticSlot<T>();
    if (slot < staticSlots_.size() && staticSlots_[slot]) return *static_cast<T*>(staticSlots_[slot]);
    auto p = std::make_shared<T>();
    T& ref = *p;
    if (slot >= staticSlots_.size()) staticSlots_.resize(slot + 1, nullptr);
    staticSlots_[slot] = p.get();
    statics_.push_back(std::move(p));
    return ref;
}

}  // namespace engine
