#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "framework/tween/TweenHandle.h"

namespace fw {

namespace detail {
struct RoutineState;
}

// A running routine's handle in its RoutineRunner; 0 is "no routine".
using RoutineHandle = std::uint64_t;

// A timed routine: a C++20 coroutine that waits with co_await on the awaitables below and is
// resumed once per frame by a RoutineRunner (the frame's timer stage).
//
//     fw::Routine ShowMode(Form* form) {
//         co_await fw::WaitSeconds(2.f);   // game time: stands still while the game is paused
//         form->Play();
//         co_await fw::WaitSeconds(5.f);
//         form->Close();
//     }
//     runner.Start(ShowMode(this), this);
//
// A routine does nothing until a runner starts it. `co_await OtherRoutine()` runs another
// routine inside this one and continues when it ends (its exceptions come out of the co_await).
// Coroutine parameters are copied into the routine, but a lambda's captures are not: start
// lambdas with RoutineRunner::Start(lambda), which keeps the lambda alive, and never
// co_await a temporary lambda's call.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState* state = nullptr;  // the running routine this frame belongs to
        Handle continuation;                    // the routine that awaits this one
        std::exception_ptr exception;

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }
    };

    // Runs a routine as a child of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;  // rethrows what the child threw
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{m_Handle}; }
    explicit operator bool() const { return static_cast<bool>(m_Handle); }
    // Hands the coroutine over (to a runner); this Routine becomes empty.
    Handle Release() { return std::exchange(m_Handle, {}); }

private:
    explicit Routine(Handle h) : m_Handle(h) {}
    Handle m_Handle;
};

// Waits this many seconds of game time (frozen while the time scale is 0). 0 or less: no wait.
class WaitSeconds {
public:
    explicit WaitSeconds(float seconds) : m_Seconds(seconds) {}
    bool await_ready() const noexcept { return !(m_Seconds > 0.f); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    float m_Seconds;
};

// Waits this many seconds of real time, which never stops.
class WaitRealSeconds {
public:
    explicit WaitRealSeconds(float seconds) : m_Seconds(seconds) {}
    bool await_ready() const noexcept { return !(m_Seconds > 0.f); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    float m_Seconds;
};

// Waits n frames: the routine goes on in the n-th runner update from now. 0 or less: no wait.
class WaitFrames {
public:
    explicit WaitFrames(int frames) : m_Frames(frames) {}
    bool await_ready() const noexcept { return m_Frames <= 0; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    int m_Frames;
};

// The routine goes on in the next frame ("wait for the end of the frame").
inline WaitFrames NextFrame() {
    return WaitFrames(1);
}

// Waits until the predicate is true; checked now and then once per frame.
class WaitUntil {
public:
    explicit WaitUntil(std::function<bool()> predicate) : m_Predicate(std::move(predicate)) {}
    bool await_ready() const { return !m_Predicate || m_Predicate(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

private:
    std::function<bool()> m_Predicate;
};

// Waits until the tween is no longer active (completed or killed).
class WaitTween {
public:
    explicit WaitTween(TweenHandle tween) : m_Tween(tween) {}
    bool await_ready() const { return !m_Tween.IsActive(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    TweenHandle m_Tween;
};

// Waits until another routine of the same runner has ended.
class WaitRoutine {
public:
    explicit WaitRoutine(RoutineHandle routine) : m_Routine(routine) {}
    bool await_ready() const noexcept { return m_Routine == 0; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    RoutineHandle m_Routine;
};

}  // namespace fw
