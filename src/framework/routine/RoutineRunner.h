#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/routine/Routine.h"
#include "framework/scene/Node.h"

namespace fw {

class App;

// Who a routine belongs to: StopAll(key) stops it, and when a node is given (directly or as the
// node of a component) the routine also stops once that node is destroyed.
struct RoutineOwner {
    RoutineOwner() = default;
    RoutineOwner(std::nullptr_t) {}
    RoutineOwner(const void* ownerKey) : key(ownerKey) {}
    RoutineOwner(Node* node) : key(node), node(node), watchesNode(node != nullptr) {}
    RoutineOwner(const Component* component)
        : key(component),
          node(component ? component->GetNode() : nullptr),
          watchesNode(component && component->GetNode()) {}

    const void* key = nullptr;
    NodeRef node;
    bool watchesNode = false;
};

// Runs timed routines: resumes each once per frame in the order they were started, on
// FrameStage::Timers after the timers. Start runs a routine at once up to its first wait.
// Stopping a routine destroys its coroutine frame (its locals are destroyed, nothing more of
// it runs); a routine that stops itself ends at its next wait. An exception that escapes a
// routine is logged as an error and ends that routine only. A runner built on an App must be
// destroyed before the App.
class RoutineRunner {
public:
    // A runner the owner drives with Update (tests, tools).
    RoutineRunner();
    // A runner that updates itself in the app's timer stage.
    explicit RoutineRunner(App& app);
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Starts a routine; returns 0 when it finished (or failed) before its first wait.
    RoutineHandle Start(Routine routine, RoutineOwner owner = {});
    // Starts a callable returning a Routine (usually a lambda) and keeps the callable, with its
    // captures, alive as long as the routine runs.
    template <typename F>
    requires(!std::same_as<std::decay_t<F>, Routine> &&
             std::is_invocable_r_v<Routine, std::decay_t<F>&>) RoutineHandle
        Start(F&& fn, RoutineOwner owner = {}) {
        auto held = std::make_shared<std::decay_t<F>>(std::forward<F>(fn));
        Routine routine = (*held)();
        return StartHeld(std::move(routine), std::move(owner), std::move(held));
    }

    // Returns true when the routine was running.
    bool Stop(RoutineHandle routine);
    // Stops every routine of the owner; returns how many. A null owner stops nothing.
    int StopAll(const void* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle routine) const;
    std::size_t Count() const;

    // Advances waits by the frame's game and real seconds and resumes the routines that are due.
    void Update(float deltaTime, float unscaledDeltaTime);
    // Updates run so far.
    std::int64_t Frame() const { return m_Frame; }

    void MakeCurrent();
    static RoutineRunner* Current();
    // The current runner; throws std::logic_error when there is none.
    static RoutineRunner& Require();

private:
    RoutineHandle StartHeld(Routine routine, RoutineOwner owner, std::shared_ptr<void> held);
    bool IsReady(detail::RoutineState& s, float deltaTime, float unscaledDeltaTime);
    void Resume(detail::RoutineState& s);
    void Fail(detail::RoutineState& s, std::exception_ptr error);
    void Reap();

    std::vector<std::unique_ptr<detail::RoutineState>> m_Routines;  // in start order
    std::unordered_map<RoutineHandle, detail::RoutineState*> m_ById;
    RoutineHandle m_Next = 1;
    std::int64_t m_Frame = 0;
    int m_Depth = 0;  // > 0 while routines run or frames are destroyed: nothing is erased
    App* m_App = nullptr;
    int m_Stage = 0;
};

}  // namespace fw
