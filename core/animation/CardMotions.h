#pragma once
// The joint moves and turns a deal starts by the dozen (CardAnimator::MoveAndRotateZTo), stepped
// together from one tween of the app's tweener instead of a tween each.
//
// A motion sets, frame by frame, what a tween of its own started at the same moment would set: it
// first moves in the tweener's next frame step, reads its start values then, and in the first step
// at or after its time sets its end values and is done. Motions are stepped in the order they were
// started, at the place of the one tween among the tweener's (so a tween started on the card later
// still has the last word). A motion whose card goes stops quietly. Killing every tween stops the
// motions too, and with completion sets their end values first. The tweener's per-object calls
// (Kill, IsTweening) do not see a motion: a card that already has a tween running is given a tween
// of its own instead (MoveAndRotateZTo decides), so that it keeps its place among them.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/ui/tween/Easing.h"
#include "platform/ui/tween/Tween.h"

namespace engine {
class App;
class GameObject;
class Transform;
}  // namespace engine

class CardMotions {
public:
    // What one move-and-turn sets: from + (to - from) * k for the position and the Euler angles,
    // with the spans worked out once when it first moves (the same floats every frame).
    struct Path {
        engine::Vec3 fromP, byP, fromR, byR;
        float endZ = 0;
        bool begun = false;
        // Reads the start values; the turn's end is taken the short way from each start angle, as
        // the tweener does for a turn. byP holds the goal until then.
        void Begin(const engine::Transform& t);
        void Apply(engine::Transform& t, float k, float kt) const;
    };

    explicit CardMotions(engine::App& app);
    ~CardMotions();
    CardMotions(const CardMotions&) = delete;
    CardMotions& operator=(const CardMotions&) = delete;

    // The current app's motions, made on first use (after the app's tweener).
    static CardMotions& Current();

    // Moves go's world position to `to` under `move` and turns its local Euler angles to
    // (0, 0, endZ) under `turn`, over `time` seconds.
    void Start(engine::GameObject* go, engine::Vec3 to, float endZ, float time, const ui::Easing& move,
               const ui::Easing& turn);
    // Motions started and not yet done.
    std::size_t Count() const { return motions_.size() - head_; }

    // The tweener's end rule for a tween without delay or loops: it ends in the first frame whose
    // elapsed time is within its tolerance of the length (at once for no length).
    static bool AtEnd(double elapsed, float duration) { return duration <= 0 || elapsed + kEndTolerance >= duration; }
    // Whether the turn eases apart from the move (else it takes the move's eased value).
    static bool TurnsApart(const ui::Easing& move, const ui::Easing& turn) {
        return turn.type() != move.type() || turn.curve() != move.curve();
    }

    // The eased value of a named curve at fraction f, kept by f's bits: the cards of a deal start
    // a frame apart, so in each frame they are eased at the fractions the cards before them were
    // eased at a frame earlier. Other eases are evaluated each time.
    static float Eased(const ui::Easing& ease, float f);

private:
    static constexpr double kEndTolerance = 1e-6;
    struct Motion {
        engine::Ref<engine::GameObject> go;
        engine::Transform* t;
        Path path;
        double created;
        float duration;
        bool ownTurn;
        // The eases' named curves, whose values are kept (null for other eases).
        const ui::AnimationCurve* moveCurve;
        const ui::AnimationCurve* turnCurve;
        ui::Easing move, turn;
    };
    // One frame step of every motion; with `finish`, every motion ends at once.
    void Step(bool finish);
    void Clear();
    std::optional<double> NextWake(double within);

    engine::App& app_;
    // The motions from head_ on; the ones before it are done (motions mostly end in the order they
    // start, so the ones left need no move down).
    std::vector<Motion> motions_;
    std::size_t head_ = 0;
    ui::Tween driver_;
    std::uint64_t wakeId_ = 0;
};
