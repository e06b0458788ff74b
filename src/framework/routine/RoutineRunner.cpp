/*
 * Drives started routines in a cycle of poll, resume and reap. StartHeld registers a record and
 * runs the routine to its first wait; Update then tests the wait of each live record and resumes
 * those that are due. Stopping only sets a flag: the record and its coroutine frame stay until
 * Reap frees them once m_Depth is back to 0, so code inside a routine can start or stop others
 * while the loops run. A static list of live runners supplies the current one. Nothing here locks,
 * so the calls belong on one thread.
 */
#include "framework/routine/RoutineRunner.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/routine/RoutineState.h"

namespace fw {

namespace {

// Tolerance in seconds: 120 steps of 1/60 s end a 2 s wait on the 120th step.
constexpr double kEps = 1e-5;

// Live runners, the current one last. When the newest is destroyed, the one before it becomes
// current again.
std::vector<RoutineRunner*>& LiveRunners() {
    static std::vector<RoutineRunner*> runners;
    return runners;
}

// Raises the depth for a scope and lowers it again even when an exception leaves that scope.
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};

}  // namespace

RoutineRunner::RoutineRunner() {
    LiveRunners().push_back(this);
}

RoutineRunner::RoutineRunner(App& app) : RoutineRunner() {
    m_App = &app;
    // Added after the app's own timer update, so routines run after the timers of the frame.
    m_Stage = app.AddStage(FrameStage::Timers, "routines", [this](const FrameTime& t) {
        Update(t.deltaTime, t.unscaledDeltaTime);
    });
}

RoutineRunner::~RoutineRunner() {
    if (m_App) {
        m_App->RemoveStage(m_Stage);
    }
    auto& live = LiveRunners();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // All are flagged before the first frame is destroyed, so a local's destructor that asks about
    // another routine finds it no longer running.
    for (auto& s : m_Routines) {
        s->stopped = true;
    }
    // Keeps Stop and similar calls made by those destructors out of Reap; the local list keeps
    // them from disturbing the loop below.
    ++m_Depth;
    std::vector<std::unique_ptr<detail::RoutineState>> all = std::move(m_Routines);
    m_ById.clear();
    for (auto& s : all) {
        if (s->root) {
            std::exchange(s->root, {}).destroy();
        }
    }
}

void RoutineRunner::MakeCurrent() {
    auto& live = LiveRunners();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    live.push_back(this);
}

RoutineRunner* RoutineRunner::Current() {
    auto& live = LiveRunners();
    return live.empty() ? nullptr : live.back();
}

RoutineRunner& RoutineRunner::Require() {
    RoutineRunner* r = Current();
    if (!r) {
        throw std::logic_error("No RoutineRunner exists: create one before starting routines.");
    }
    return *r;
}

RoutineHandle RoutineRunner::Start(Routine routine, RoutineOwner owner) {
    return StartHeld(std::move(routine), std::move(owner), nullptr);
}

RoutineHandle RoutineRunner::StartHeld(Routine routine, RoutineOwner owner,
                                       std::shared_ptr<void> held) {
    if (!routine) {
        Log::Warning("RoutineRunner: cannot start an empty routine.");
        return 0;
    }
    auto state = std::make_unique<detail::RoutineState>();
    // The record lives on the heap, so s stays valid when m_Routines grows during Resume.
    detail::RoutineState* s = state.get();
    s->id = m_Next++;
    s->runner = this;
    s->root = routine.Release();
    s->current = s->root;
    s->root.promise().state = s;
    s->owner = owner.key;
    s->ownerNode = owner.node;
    s->watchesNode = owner.watchesNode;
    s->callable = std::move(held);
    // Registered before the first resume, so the routine can already be found by Stop or IsRunning
    // while it runs.
    m_Routines.push_back(std::move(state));
    m_ById.emplace(s->id, s);
    if (s->watchesNode && !s->ownerNode) {
        s->stopped = true;  // its node is already gone
    } else {
        Resume(*s);
    }
    // Read before Reap, which may free s.
    const RoutineHandle id = s->stopped ? 0 : s->id;
    if (m_Depth == 0) {
        Reap();
    }
    return id;
}

// Called from inside a routine, this only marks the target. A routine that stops itself therefore
// runs on to its next wait, and its frame is destroyed when the outermost call reaps.
bool RoutineRunner::Stop(RoutineHandle routine) {
    auto it = m_ById.find(routine);
    if (it == m_ById.end() || it->second->stopped) {
        return false;
    }
    it->second->stopped = true;
    if (m_Depth == 0) {
        Reap();
    }
    return true;
}

// The count covers what was flagged here, not routines that destructors stop during Reap.
int RoutineRunner::StopAll(const void* owner) {
    if (!owner) {
        return 0;
    }
    int count = 0;
    for (auto& s : m_Routines) {
        if (!s->stopped && s->owner == owner) {
            s->stopped = true;
            ++count;
        }
    }
    if (count > 0 && m_Depth == 0) {
        Reap();
    }
    return count;
}

void RoutineRunner::StopEverything() {
    for (auto& s : m_Routines) {
        s->stopped = true;
    }
    if (m_Depth == 0) {
        Reap();
    }
}

bool RoutineRunner::IsRunning(RoutineHandle routine) const {
    auto it = m_ById.find(routine);
    return it != m_ById.end() && !it->second->stopped;
}

std::size_t RoutineRunner::Count() const {
    return static_cast<std::size_t>(std::count_if(m_Routines.begin(), m_Routines.end(),
                                                  [](const auto& s) { return !s->stopped; }));
}

void RoutineRunner::Update(float deltaTime, float unscaledDeltaTime) {
    ++m_Frame;
    {
        DepthGuard guard(m_Depth);
        // Routines started during this loop waited from their start; they are due next frame.
        const std::size_t count = m_Routines.size();
        // With 3 records, one started by the first gets index 3 and is not visited. Indexing copes
        // with the growth, and no record is erased while m_Depth is above 0.
        for (std::size_t i = 0; i < count; ++i) {
            detail::RoutineState& s = *m_Routines[i];
            if (s.stopped) {
                continue;
            }
            // Tested before the wait, so a predicate is not called once its owner node is gone.
            if (s.watchesNode && !s.ownerNode) {
                s.stopped = true;
                continue;
            }
            bool ready = false;
            // A predicate polled here runs outside the coroutine, so the routine cannot catch what
            // it throws; the exception ends the routine.
            try {
                ready = IsReady(s, deltaTime, unscaledDeltaTime);
            } catch (...) {
                Fail(s, std::current_exception());
                continue;
            }
            if (ready) {
                Resume(s);
            }
        }
    }
    if (m_Depth == 0) {
        Reap();
    }
}

bool RoutineRunner::IsReady(detail::RoutineState& s, float deltaTime, float unscaledDeltaTime) {
    using Wait = detail::RoutineState::Wait;
    switch (s.wait) {
        case Wait::None:
            return true;
        case Wait::GameSeconds:
            // A 0.05 s wait with 0.02 s frames goes to 0.03, 0.01 and -0.01, and ends on the
            // third. The overshoot is not carried into the next wait.
            s.remaining -= deltaTime;
            return s.remaining <= kEps;
        case Wait::RealSeconds:
            s.remaining -= unscaledDeltaTime;
            return s.remaining <= kEps;
        case Wait::Frames:
            return m_Frame >= s.frame;
        case Wait::Until:
            return !s.until || s.until();
        case Wait::Tween:
            return !s.tween.IsActive();
        case Wait::Routine:
            // If the other routine ends earlier in this update's loop, the waiter goes on in the
            // same update; if it comes later in the list, in the next one.
            return !IsRunning(s.other);
    }
    return true;
}

void RoutineRunner::Resume(detail::RoutineState& s) {
    // Cleared before resume(), because the routine records its next wait during that call and a
    // later reset would wipe it.
    s.wait = detail::RoutineState::Wait::None;
    s.until = nullptr;
    {
        DepthGuard guard(m_Depth);
        s.current.resume();
    }
    // Only the root's end finishes the record. A child's exception passes up through each
    // co_await, so it shows here only if no parent caught it.
    if (s.root.done()) {
        if (std::exception_ptr error = s.root.promise().exception) {
            Fail(s, error);
        }
        s.stopped = true;
    }
}

void RoutineRunner::Fail(detail::RoutineState& s, std::exception_ptr error) {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Routine " + std::to_string(s.id) + " failed and was stopped: " + what);
    s.stopped = true;
}

void RoutineRunner::Reap() {
    // Destroying a frame runs its locals' destructors, which may start or stop routines; keep
    // going until nothing stopped is left.
    while (true) {
        std::vector<std::unique_ptr<detail::RoutineState>> dead;
        for (auto& s : m_Routines) {
            if (s->stopped) {
                m_ById.erase(s->id);
                // Collected apart from m_Routines, because a destructor that starts a routine
                // appends to that vector.
                dead.push_back(std::move(s));
            }
        }
        if (dead.empty()) {
            return;
        }
        std::erase_if(m_Routines, [](const auto& s) { return s == nullptr; });
        // Stops destructors from entering Reap again; the outer loop picks up whatever they stop.
        DepthGuard guard(m_Depth);
        for (auto& s : dead) {
            if (s->root) {
                // The frame goes before its record, so the callable outlives the coroutine that
                // uses its captures.
                std::exchange(s->root, {}).destroy();
            }
        }
    }
}

}  // namespace fw
