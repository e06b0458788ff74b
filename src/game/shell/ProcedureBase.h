#pragma once

#include <string_view>

#include "framework/app/FrameTime.h"

namespace tavrik {

class ProcedureComponent;

// One app phase (procedure): launch, splash, check version, preload, main, battle. The
// procedure component calls OnInit once for every registered phase, then OnEnter / OnUpdate /
// OnLeave as the app moves through them, and OnDestroy when it shuts down. A phase moves the app
// on with ChangeState; the change takes effect at the component's next switch point (right
// after the current OnUpdate, or before it when asked from an event handler), never inside the
// call that asked for it.
class ProcedureBase {
public:
    ProcedureBase() = default;
    virtual ~ProcedureBase() = default;
    ProcedureBase(const ProcedureBase&) = delete;
    ProcedureBase& operator=(const ProcedureBase&) = delete;

    // The phase's class name, for the log.
    virtual std::string_view Name() const = 0;
    // Whether the phase may show the platform's own dialogs (only the splash does).
    virtual bool UseNativeDialog() const { return false; }

    virtual void OnInit(ProcedureComponent& /*owner*/) {}
    virtual void OnEnter(ProcedureComponent& /*owner*/) {}
    // Once a frame while current (FrameStage::Logic).
    virtual void OnUpdate(ProcedureComponent& /*owner*/, const fw::FrameTime& /*time*/) {}
    // isShutdown: the component is shutting down rather than moving to another phase.
    virtual void OnLeave(ProcedureComponent& /*owner*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(ProcedureComponent& /*owner*/) {}

protected:
    template <typename TProcedure>
    static void ChangeState(ProcedureComponent& owner);
};

}  // namespace tavrik

#include "game/shell/ProcedureComponent.h"

namespace tavrik {

template <typename TProcedure>
void ProcedureBase::ChangeState(ProcedureComponent& owner) {
    owner.ChangeProcedure<TProcedure>();
}

}  // namespace tavrik
