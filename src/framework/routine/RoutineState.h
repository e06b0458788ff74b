#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/routine/Routine.h"
#include "framework/scene/Node.h"
#include "framework/tween/TweenHandle.h"

// Private to the routine module: the runner's record of one started routine, shared by every
// coroutine frame of it (the started one and the routines it awaits).
namespace fw {

class RoutineRunner;

namespace detail {

struct RoutineState {
    enum class Wait { None, GameSeconds, RealSeconds, Frames, Until, Tween, Routine };

    RoutineHandle id = 0;
    RoutineRunner* runner = nullptr;
    Routine::Handle root;     // owned: destroyed when the routine is reaped
    Routine::Handle current;  // the innermost frame to resume

    Wait wait = Wait::None;
    double remaining = 0.0;  // seconds left (GameSeconds, RealSeconds)
    std::int64_t frame = 0;  // runner update to go on in (Frames)
    std::function<bool()> until;
    TweenHandle tween;
    RoutineHandle other = 0;

    const void* owner = nullptr;
    NodeRef ownerNode;
    bool watchesNode = false;  // stop once ownerNode is gone
    bool stopped = false;
    std::shared_ptr<void> callable;  // keeps a started lambda (and its captures) alive
};

}  // namespace detail
}  // namespace fw
