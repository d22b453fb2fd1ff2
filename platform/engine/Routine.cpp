/*
 * Runs coroutines as stacks of frames: a RoutineState holds the started routine and the children
 * it awaits, and they all share that state. The await_suspend of each wait fills in the state's
 * RoutineWait through SetWait, using the current App's clock and frame number. Awaiting a routine
 * pushes it and jumps into it; when it ends, FinalAwaiter frees it and resumes its parent. A stop
 * or an exception ends the whole stack, not just one frame.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/App.h"
#include "platform/engine/KeptBlocks.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
constexpr bool kPoolFrames = detail::kKeepFreedBlocks;
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;  // frames up to 2 KB are kept
struct FreeFrame {
    FreeFrame* next;
};
// Plain pointers, so the lists are still there for frames that go during the program's exit.
thread_local FreeFrame* t_freeFrames[kFrameClasses];
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // Rounds up to 64-byte classes, so a freed block fits every frame of its class: 130 bytes give
    // class 3, a block of 192. operator delete must reckon the same way to find the list.
    const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
    if (!kPoolFrames || c >= kFrameClasses) return ::operator new(size);
    if (FreeFrame* f = t_freeFrames[c]) {
        t_freeFrames[c] = f->next;
        return f;
    }
    return ::operator new(c * kFrameGrain);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
    if (!kPoolFrames || c >= kFrameClasses) {
        ::operator delete(p);
        return;
    }
    auto* f = static_cast<FreeFrame*>(p);
    f->next = t_freeFrames[c];
    t_freeFrames[c] = f;
}

Routine Routine::promise_type::get_return_object() { return Routine(Handle::from_promise(*this)); }

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException("unknown exception in a routine");
    }
    // The exception goes no further: the parent shares this state, so failed keeps FinalAwaiter
    // from resuming it.
    if (state) state->failed = true;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    RoutineState* s = h.promise().state;
    if (!s || s->failed || s->stopped) return std::noop_coroutine();
    if (s->stack.size() > 1 && s->stack.back() == h) {
        // A child ended: free it and carry on with its parent at once.
        s->stack.pop_back();
        // Frees the frame this very awaiter lives in; from here on only s and its stack are used.
        h.destroy();
        return s->stack.back();
    }
    s->done = true;
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) {
    RoutineState* s = parent.promise().state;
    child.promise().state = s;
    if (s) s->stack.push_back(child);
    return child;
}

void RoutineState::DestroyFrames() {
    // Children go before the parents that await them; each frame is freed once, since awaiting
    // took its handle out of the Routine.
    while (!stack.empty()) {
        auto h = stack.back();
        stack.pop_back();
        if (h) h.destroy();
    }
}

void RoutineState::Stop() {
    if (done || stopped) return;
    stopped = true;
    if (app) {
        app->routineWakes_.stale = true;
        app->routinesEnded_ = true;
    }
    // While running, the frames are still executing, and destroying them would pull away the
    // locals in use.
    if (!running) DestroyFrames();
}

bool RoutineHandle::Running() const {
    if (s_.expired()) return false;
    return !state_->done && !state_->stopped && !state_->failed;
}

void RoutineHandle::Stop() const {
    // Held while its frames go: their locals may drop the last other owner.
    if (auto s = s_.lock()) s->Stop();
}

namespace detail {
void SetWait(Routine::Handle h, RoutineWait w) {
    RoutineState* s = h.promise().state;
    if (!s) return;
    w.frame = App::Current().time().frameCount;
    s->wait = std::move(w);
}
}  // namespace detail

void NextFrame::await_suspend(Routine::Handle h) const {
    detail::SetWait(h, {RoutineWait::Kind::Frame});
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineWait w{RoutineWait::Kind::Seconds};
    w.wake = App::Current().time().time + seconds;
    detail::SetWait(h, std::move(w));
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineWait w{RoutineWait::Kind::Realtime};
    w.wake = App::Current().time().unscaledTime + seconds;
    detail::SetWait(h, std::move(w));
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    RoutineWait w{RoutineWait::Kind::Until};
    w.until = pred;
    detail::SetWait(h, std::move(w));
}

void WaitWhile::await_suspend(Routine::Handle h) const {
    RoutineWait w{RoutineWait::Kind::Until};
    auto p = pred;
    // Turned into an Until wait by inverting the test; the copy keeps the predicate independent of
    // this awaiter.
    w.until = [p] { return !p(); };
    detail::SetWait(h, std::move(w));
}

}  // namespace engine
