#include "framework/ui/Button.h"

namespace fw {

void Button::Click() {
    if (!IsInteractable()) {
        return;
    }
    NodeRef self(GetNode());
    onClick.Emit();
    // A listener may have closed the form and recycled this node: only call on while it lives.
    if (Node* node = self.Get()) {
        UiEventReceiver::InvokeBinding(*node, m_Binding);
    }
}

void Button::OnPointerClick(Vec2) {
    Click();
}

}  // namespace fw
