/*
 * Flips a state on click and shows it by switching two nodes on or off; the graphics change before
 * listeners hear of it.
 */
#include "framework/ui/Toggle.h"

namespace fw {

void Toggle::SetIsOn(bool on) {
    if (on == m_IsOn) {
        return;
    }
    SetIsOnWithoutNotify(on);
    NodeRef self(GetNode());
    onValueChanged.Emit(on);
    // A listener may have destroyed the toggle, so the binding is read only while the node lives.
    if (Node* node = self.Get()) {
        UiEventReceiver::InvokeBinding(*node, m_Binding, on);
    }
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_IsOn = on;
    ApplyGraphics();
}

void Toggle::SetGraphics(Node* onGraphic, Node* offGraphic) {
    m_On = NodeRef(onGraphic);
    m_Off = NodeRef(offGraphic);
    ApplyGraphics();
}

void Toggle::ApplyGraphics() {
    if (Node* on = m_On.Get()) {
        on->SetActive(m_IsOn);
    }
    if (Node* off = m_Off.Get()) {
        off->SetActive(!m_IsOn);
    }
}

void Toggle::OnPointerClick(Vec2) {
    if (IsInteractable()) {
        SetIsOn(!m_IsOn);
    }
}

}  // namespace fw
