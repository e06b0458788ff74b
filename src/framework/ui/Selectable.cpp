/*
 * Keeps the state behind a control's look: pointer events and SetInteractable change the pressed
 * flag, and the two Visual methods work out scale and tint from it on request.
 */
#include "framework/ui/Selectable.h"

#include "framework/ui/CanvasGroup.h"
#include "framework/ui/RectTransform.h"

namespace fw {

void Selectable::OnAttach() {
    RectTransform::Of(*GetNode());
}

void Selectable::SetInteractable(bool interactable) {
    m_Interactable = interactable;
    if (!interactable) {
        // A finger may still be down when the control is turned off, and VisualTint tests the
        // pressed flag first.
        m_Pressed = false;
    }
}

bool Selectable::IsInteractable() const {
    if (!m_Interactable || !Enabled()) {
        return false;
    }
    // The walk starts at the control's own node, so a group there counts too.
    for (Node* n = GetNode(); n; n = n->Parent()) {
        if (auto* group = n->GetComponent<CanvasGroup>()) {
            if (!group->Interactable()) {
                return false;
            }
        }
    }
    return true;
}

float Selectable::VisualScale() const {
    return m_Pressed ? m_PressedScale : 1.f;
}

Color Selectable::VisualTint() const {
    if (m_Pressed) {
        return m_PressedTint;
    }
    return IsInteractable() ? Color::White() : m_DisabledTint;
}

void Selectable::OnPointerDown(Vec2) {
    m_Pressed = IsInteractable();
}

void Selectable::OnPointerUp(Vec2) {
    m_Pressed = false;
}

}  // namespace fw
