#pragma once

#include "game/shell/ProcedureBase.h"

namespace tavrik {

// The splash phase: the one phase that may show the platform's dialogs. On its first update the
// app moves on to the version check (the asset tree is always read as a device reads it).
class ProcedureSplash : public ProcedureBase {
public:
    std::string_view Name() const override { return "ProcedureSplash"; }
    bool UseNativeDialog() const override { return true; }
    void OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) override;
};

}  // namespace tavrik
