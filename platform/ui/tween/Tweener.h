#pragma once
// The app's tween engine. One per app, made on first use; it runs once a frame before the
// components' updates and tells fast-forwarding when its next tween is due.
//
// Tweens read their start value when their delay is over and set their property every frame from
// the app's clock (values follow elapsed time, not frame count). A tween created during a frame
// first moves in the next frame, and reaches its end value in the first frame at or after
// delay + duration (loops times), where its completion callback runs once. A tween whose target
// object (or target component) is destroyed stops quietly: no value is set, no callback runs.
// Several tweens of the same property on one object all run; the one created last wins the frame.
// Rotations turn each Euler angle (degrees) the short way round from the current angle to the
// target, and end on the target normalised to 0..360 (a target of -90 ends as 270; a card at 350
// going to 0 turns 10 degrees, not 350).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/ui/tween/Easing.h"
#include "platform/ui/tween/Tween.h"

namespace ui {

class Image;
class Text;
class SpriteRenderer;
class CanvasGroup;

class Tweener : public std::enable_shared_from_this<Tweener> {
public:
    explicit Tweener(engine::App& app);
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    // The current app's tweener.
    static Tweener& Current();

    // ---- motion (target: the object) ----
    static Tween Move(engine::GameObject* go, engine::Vec3 to, float time);        // world position
    static Tween MoveLocal(engine::GameObject* go, engine::Vec3 to, float time);   // local position
    static Tween RotateLocal(engine::GameObject* go, engine::Vec3 eulerTo, float time);
    static Tween Scale(engine::GameObject* go, engine::Vec3 to, float time);       // local scale

    // ---- colour and alpha ----
    static Tween Color(Image* w, engine::Color to, float time);
    static Tween Color(Text* w, engine::Color to, float time);
    static Tween Color(SpriteRenderer* w, engine::Color to, float time);
    // The first Image, Text or SpriteRenderer of the object (a warning and an inactive handle when
    // it has none).
    static Tween Color(engine::GameObject* go, engine::Color to, float time);
    static Tween Alpha(Image* w, float to, float time);
    static Tween Alpha(Text* w, float to, float time);
    static Tween Alpha(SpriteRenderer* w, float to, float time);
    static Tween Alpha(CanvasGroup* w, float to, float time);
    // The object's CanvasGroup if it has one, else its first Image, Text or SpriteRenderer.
    static Tween Alpha(engine::GameObject* go, float to, float time);

    // ---- values ----
    // Calls fn with the eased value every frame; owner (optional) is the target: the tween stops
    // quietly with it and is killed with it.
    static Tween Value(float from, float to, float time, std::function<void(float)> fn,
                       engine::GameObject* owner = nullptr);
    static Tween Value(engine::Vec3 from, engine::Vec3 to, float time, std::function<void(engine::Vec3)> fn,
                       engine::GameObject* owner = nullptr);

    // ---- punch and shake (local space; the property is back at its start value at the end) ----
    enum class Channel { Position, Rotation, Scale };
    // Springs toward start + amount and back, vibrato swings, each weaker (elasticity 0..1 lets
    // it swing past the start value).
    static Tween Punch(engine::GameObject* go, Channel channel, engine::Vec3 amount, float time,
                       int vibrato = 10, float elasticity = 1);
    // Random offsets up to strength per axis, fading out over the time.
    static Tween Shake(engine::GameObject* go, Channel channel, engine::Vec3 strength, float time);

    // ---- control ----
    // Kills every tween of the object; returns how many.
    static int Kill(engine::GameObject* go, bool complete = false);
    static void KillAll(bool complete = false);
    static bool IsTweening(engine::GameObject* go);
    static int ActiveCount();

    // Instance side of the statics above.
    Tween Add(engine::GameObject* target, engine::Ref<engine::Object> componentLife, int dims,
              std::function<std::array<float, 4>()> get, std::function<void(const std::array<float, 4>&)> set,
              std::array<float, 4> to, float time);
    int KillTarget(engine::GameObject* go, bool complete);
    void KillEverything(bool complete);
    bool HasTweens(engine::GameObject* go) const;
    int Count() const;

    // Runs one frame (called by the app's system; public for the handle and tests).
    void Step();
    // Unscaled time at which a tween next needs a frame, nothing when idle.
    std::optional<double> NextWake() const;
    // The same, but it stops at the first time no later than `within` seconds from now.
    std::optional<double> NextWake(double within) const;

private:
    friend class Tween;
    enum class Kind { Normal, Punch, Shake };
    struct Record {
        std::uint64_t id = 0;
        engine::Ref<engine::GameObject> target;
        bool hasTarget = false;
        engine::Ref<engine::Object> componentLife;
        bool hasComponent = false;
        Kind kind = Kind::Normal;
        int dims = 1;
        std::function<std::array<float, 4>()> get;
        std::function<void(const std::array<float, 4>&)> set;
        std::array<float, 4> from{}, to{};
        bool fromGiven = false;
        bool angles = false;  // Euler angles: turn the short way
        float duration = 0;
        float delay = 0;
        Easing ease;
        int loops = 1;
        LoopType loopType = LoopType::Restart;
        bool unscaled = false;
        int vibrato = 10;
        float elasticity = 1;
        double createdScaled = 0, createdUnscaled = 0;
        bool started = false;
        bool finished = false;  // completed or killed
        std::function<void()> onStart, onComplete;
        std::function<void(float)> onUpdate;
    };
    Record* Find(std::uint64_t id);
    const Record* Find(std::uint64_t id) const;
    // An object being destroyed counts as gone already: it disappears at the end of this frame.
    bool TargetGone(const Record& r) const {
        return (r.hasTarget && (!r.target || r.target->IsDestroying())) || (r.hasComponent && !r.componentLife);
    }
    double Elapsed(const Record& r) const;
    void Begin(Record& r);
    void Apply(Record& r, float cycleFraction, bool reversed);
    void ApplyEnd(Record& r);
    void Finish(Record& r, bool complete);
    Tween Handle(std::uint64_t id);

    engine::App& app_;
    std::vector<std::unique_ptr<Record>> records_;
    std::vector<std::unique_ptr<Record>> spare_;
    static constexpr std::size_t kMaxSpare = 256;
    std::uint64_t nextId_ = 0;
    std::uint64_t systemId_ = 0, wakeId_ = 0;
    engine::Random noise_{0x7E3A11};  // shakes never draw from the game's generator
};

}  // namespace ui
