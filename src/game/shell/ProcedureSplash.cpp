/*
 * Ends the splash on its first update by switching to the version check.
 */
#include "game/shell/ProcedureSplash.h"

#include "game/shell/ProcedureCheckVersion.h"

namespace tavrik {

void ProcedureSplash::OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) {
    ProcedureBase::OnUpdate(owner, time);
    ChangeState<ProcedureCheckVersion>(owner);
}

}  // namespace tavrik
