/*
 * The default behaviour of a form: most hooks do nothing, while pausing and resuming switch the
 * form's node off and on through InternalSetVisible, so one override there changes SetVisible,
 * OnPause and OnResume together.
 */
#include "framework/ui/UIFormLogic.h"

#include "framework/ui/UIComponent.h"

namespace fw {

bool UIFormLogic::Visible() const {
    Node* node = GetNode();
    // A form that is not open reports false even if its node is active.
    return Available() && node && node->ActiveSelf();
}

void UIFormLogic::OnInit(const std::any&) {}
void UIFormLogic::OnRecycle() {}
void UIFormLogic::OnOpen(const std::any&) {}
void UIFormLogic::OnClose(bool, const std::any&) {}

void UIFormLogic::OnPause() {
    InternalSetVisible(false);
}

void UIFormLogic::OnResume() {
    InternalSetVisible(true);
}

void UIFormLogic::OnCover() {}
void UIFormLogic::OnReveal() {}
void UIFormLogic::OnRefocus(const std::any&) {}
void UIFormLogic::OnUpdate(const FrameTime&) {}
void UIFormLogic::OnDepthChanged(int, int) {}

void UIFormLogic::InternalSetVisible(bool visible) {
    if (Node* node = GetNode()) {
        node->SetActive(visible);
    }
}

void UIFormLogic::OnDetach() {
    if (m_Owner) {
        m_Owner->OnLogicDestroyed(*this);
    }
}

}  // namespace fw
