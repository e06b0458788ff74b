#pragma once

#include "framework/event/EventComponent.h"
#include "game/shell/ProcedureBase.h"

namespace fw {
class WebRequestFailureEventArgs;
class WebRequestSuccessEventArgs;
}  // namespace fw

namespace tavrik {

// The version check. The resources of the asset tree need no download, so their
// initialisation completes on entry and the app moves on to preloading on the next update. A
// version answer (a web request issued with this phase as its tag) is only logged: the game
// goes on whether it arrives, fails or is never asked for.
class ProcedureCheckVersion : public ProcedureBase {
public:
    std::string_view Name() const override { return "ProcedureCheckVersion"; }
    void OnEnter(ProcedureComponent& owner) override;
    void OnUpdate(ProcedureComponent& owner, const fw::FrameTime& time) override;
    void OnLeave(ProcedureComponent& owner, bool isShutdown) override;

    bool InitResourcesComplete() const { return m_InitResourcesComplete; }

private:
    void InitResources();
    void OnWebRequestSuccess(fw::EventSender sender, const fw::WebRequestSuccessEventArgs& e);
    void OnWebRequestFailure(fw::EventSender sender, const fw::WebRequestFailureEventArgs& e);

    bool m_InitResourcesComplete = false;
};

}  // namespace tavrik
