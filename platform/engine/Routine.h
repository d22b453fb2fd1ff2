#pragma once
// Routines: C++20 coroutines that wait and resume on later frames of their app.
//
//   engine::Routine Blink() { co_await engine::WaitForSeconds(2); ... }
//   StartCoroutine(Blink());
//
// A routine runs at once until its first wait, resumes after the frame's updates once its wait is
// over (never in the frame it started waiting), and stops when stopped or when its owner is
// disabled or destroyed. `co_await OtherRoutine()` runs the other routine and resumes when it ends.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class App;
class Component;
struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from a free list per thread and size: routines start all the time.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() { auto h = h_; h_ = {}; return h; }
    bool Valid() const { return bool(h_); }

    // Awaiting a routine runs it as a child of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent);
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return {Release()}; }

private:
    Handle h_{};
};

// The wait a routine is suspended on.
struct RoutineWait {
    enum class Kind { None, Frame, Seconds, Realtime, Until };
    Kind kind = Kind::None;
    double wake = 0;                 // for Seconds (scaled clock) and Realtime (unscaled clock)
    std::function<bool()> until;     // for Until: resume when true
    std::uint64_t frame = 0;         // frame the wait began
};

struct RoutineState {
    std::uint64_t id = 0;
    App* app = nullptr;  // told when the routine stops, so its wake leaves the app's earliest
    Component* owner = nullptr;
    Ref<Component> ownerLife;
    // [0] the routine started, back() the one running
    std::vector<Routine::Handle, detail::SmallBlockAllocator<Routine::Handle>> stack;
    RoutineWait wait;
    bool running = false;
    bool done = false;
    bool stopped = false;
    bool failed = false;
    void DestroyFrames();
    // Stops a routine that has not ended; one that stops itself is cleaned up once it suspends.
    void Stop();
};

// A started routine; stopping through it is safe after the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(const std::shared_ptr<RoutineState>& s) : s_(s), state_(s.get()) {}
    bool Running() const;
    void Stop() const;
    explicit operator bool() const { return Running(); }

private:
    std::weak_ptr<RoutineState> s_;
    // Read while s_ is not expired: states live and go on their app's thread, so a look needs
    // no lock (asked every frame by those who wait on a routine).
    RoutineState* state_ = nullptr;
};

namespace detail {
RoutineState* StateOf(std::coroutine_handle<> h);
void SetWait(Routine::Handle h, RoutineWait w);
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
