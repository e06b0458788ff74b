/*
 * Connects co_await to the runner: a wait's await_suspend writes its kind and data into the shared
 * RoutineState, which the runner polls before it resumes state->current. Awaiting a child routine
 * moves current down to the child, and the child's end moves it back up to the parent, so a chain
 * of nested routines is one entry in the runner.
 */
#include "framework/routine/Routine.h"

#include <stdexcept>

#include "framework/routine/RoutineRunner.h"
#include "framework/routine/RoutineState.h"

namespace fw {

namespace {

// The record of the routine a waiting frame belongs to. Only runner-started routines wait.
detail::RoutineState& StateOf(Routine::Handle h) {
    detail::RoutineState* s = h.promise().state;
    if (!s) {
        throw std::logic_error("A routine can only wait when a RoutineRunner runs it.");
    }
    s->current = h;
    return *s;
}

}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (m_Handle) {
            m_Handle.destroy();
        }
        m_Handle = std::exchange(other.m_Handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (m_Handle) {
        m_Handle.destroy();
    }
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        if (p.state) {
            p.state->current = p.continuation;
        }
        return p.continuation;
    }
    // No parent: control returns to the runner's resume() call. The frame stays suspended at its
    // end, so done() and the stored exception can still be read.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    detail::RoutineState* s = parent.promise().state;
    // The child shares the parent's record, so a wait inside it reaches the same runner.
    child.promise().state = s;
    child.promise().continuation = parent;
    if (s) {
        s->current = child;
    }
    return child;
}

void Routine::ChildAwaiter::await_resume() const {
    if (child && child.promise().exception) {
        std::rethrow_exception(child.promise().exception);
    }
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    detail::RoutineState& s = StateOf(h);
    s.wait = detail::RoutineState::Wait::GameSeconds;
    s.remaining = m_Seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    detail::RoutineState& s = StateOf(h);
    s.wait = detail::RoutineState::Wait::RealSeconds;
    s.remaining = m_Seconds;
}

void WaitFrames::await_suspend(Routine::Handle h) const {
    detail::RoutineState& s = StateOf(h);
    s.wait = detail::RoutineState::Wait::Frames;
    // Update raises the frame count before it polls: a one-frame wait made in update 10 stores 11
    // and ends in the next update.
    s.frame = s.runner->Frame() + m_Frames;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    detail::RoutineState& s = StateOf(h);
    s.wait = detail::RoutineState::Wait::Until;
    s.until = std::move(m_Predicate);
}

void WaitTween::await_suspend(Routine::Handle h) const {
    detail::RoutineState& s = StateOf(h);
    s.wait = detail::RoutineState::Wait::Tween;
    s.tween = m_Tween;
}

// Returning false continues the routine at once, so waiting for an ended or unknown handle costs
// no frame.
bool WaitRoutine::await_suspend(Routine::Handle h) const {
    detail::RoutineState& s = StateOf(h);
    if (!s.runner->IsRunning(m_Routine) || m_Routine == s.id) {
        return false;  // nothing to wait for (waiting for itself would never end)
    }
    s.wait = detail::RoutineState::Wait::Routine;
    s.other = m_Routine;
    return true;
}

}  // namespace fw
