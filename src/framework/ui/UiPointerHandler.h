#pragma once

#include "framework/core/Vector.h"

namespace fw {

// What a control does with the touch the UI routes to it. Positions are canvas pixels (y up).
// The UI finds, from the graphic under the finger upwards, the nearest handler that takes
// presses and the nearest that takes drags (they may differ: a button inside a scroll view).
// Once the finger moves past the drag threshold the drag handler gets the touch; a press on
// another handler is then released without a click.
class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;

    virtual bool HandlesPress() const { return false; }
    virtual bool HandlesDrag() const { return false; }
    virtual void OnPointerDown(Vec2 /*canvas*/) {}
    virtual void OnPointerUp(Vec2 /*canvas*/) {}
    // The finger went up over the control it went down on, with no drag in between.
    virtual void OnPointerClick(Vec2 /*canvas*/) {}
    virtual void OnBeginDrag(Vec2 /*canvas*/) {}
    virtual void OnDrag(Vec2 /*canvas*/, Vec2 /*deltaCanvas*/) {}
    virtual void OnEndDrag(Vec2 /*canvas*/) {}
};

}  // namespace fw
