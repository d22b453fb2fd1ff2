#pragma once
// Handle of one tween: a cheap value (an id and the app's tweener) that reads as inactive once the
// tween has completed, been killed, or lost its target. Setters apply to the live tween and return
// the handle so calls chain; on an inactive handle they do nothing.
//
//   ui::Tweener::MoveLocal(go, {0, 4, 0}, 1).SetEase(ui::EaseType::InOut).SetLoops(-1, ui::LoopType::PingPong);
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Math.h"
#include "platform/ui/tween/Easing.h"

namespace ui {

class Tweener;

enum class LoopType {
    Restart,   // each cycle runs from the start value to the end value
    PingPong,  // odd cycles run back from the end value to the start value
};

class Tween {
public:
    Tween() = default;
    Tween(std::uint64_t id, std::weak_ptr<Tweener> owner) : id_(id), owner_(std::move(owner)) {}

    std::uint64_t id() const { return id_; }
    // Waiting for its delay or running.
    bool IsActive() const;
    // Past its delay (its start values are taken).
    bool IsPlaying() const;
    // Stops the tween where it is; with complete, jumps to its end value first and raises its
    // completion callback (once, as always).
    void Kill(bool complete = false) const;

    // Seconds before the tween starts; its start value is read when the delay is over.
    Tween& SetDelay(float seconds);
    Tween& SetEase(Easing ease);
    // loops: the number of cycles (1 once, -1 forever); each cycle lasts the tween's duration.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Real time instead of game time (runs while the game's time scale is 0).
    Tween& SetUnscaledTime(bool unscaled = true);
    // Start value given instead of read at the start (components as the tween's kind has them:
    // a position, Euler angles, a scale, a colour as (r, g, b, a), an alpha as x).
    Tween& SetFrom(engine::Vec3 from);
    Tween& SetFrom(engine::Color from);
    Tween& SetFrom(float from);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void(float progress)> fn);
    Tween& OnComplete(std::function<void()> fn);

    bool operator==(const Tween& o) const { return id_ == o.id_; }

private:
    std::uint64_t id_ = 0;
    std::weak_ptr<Tweener> owner_;
};

}  // namespace ui
