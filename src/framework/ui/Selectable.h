#pragma once

#include "framework/render/Color.h"
#include "framework/scene/Node.h"
#include "framework/ui/UiPointerHandler.h"

namespace fw {

// Base of the controls (buttons, toggles, sliders): the interactable flag and the pressed and
// disabled looks. While pressed, the control's subtree draws a little smaller (pressedScale,
// about its pivot) and darker (pressedTint); while not interactable it draws with
// disabledTint. The looks change drawing only: the rectangle that catches touches stays.
// A control is interactable when its own flag is on and no canvas group above it says no.
class Selectable : public Component, public UiPointerHandler {
public:
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable);
    // The own flag and every canvas group above.
    bool IsInteractable() const;
    bool IsPressed() const { return m_Pressed; }

    float PressedScale() const { return m_PressedScale; }
    void SetPressedScale(float scale) { m_PressedScale = scale; }
    Color PressedTint() const { return m_PressedTint; }
    void SetPressedTint(Color tint) { m_PressedTint = tint; }
    Color DisabledTint() const { return m_DisabledTint; }
    void SetDisabledTint(Color tint) { m_DisabledTint = tint; }
    // The look now.
    float VisualScale() const;
    Color VisualTint() const;

    void OnAttach() override;
    void OnDisable() override { m_Pressed = false; }
    bool HandlesPress() const override { return true; }
    void OnPointerDown(Vec2 canvas) override;
    void OnPointerUp(Vec2 canvas) override;

private:
    bool m_Interactable = true;
    bool m_Pressed = false;
    float m_PressedScale = 0.94f;
    Color m_PressedTint{0.8f, 0.8f, 0.8f, 1.f};
    Color m_DisabledTint{0.75f, 0.75f, 0.75f, 1.f};
};

}  // namespace fw
