#pragma once

#include "framework/core/Signal.h"
#include "framework/ui/Selectable.h"
#include "framework/ui/UiEventReceiver.h"

namespace fw {

// An on/off switch: a click flips it. The "on" graphic's node is active while on and the "off"
// graphic's node while off (either may be absent). Listeners get the new state: the
// onValueChanged signal, then the handler bound in the layout.
class Toggle : public Selectable {
public:
    Signal<bool> onValueChanged;

    bool IsOn() const { return m_IsOn; }
    // Sets the state; listeners hear of a change.
    void SetIsOn(bool on);
    // Sets the state without telling anyone.
    void SetIsOnWithoutNotify(bool on);

    void SetGraphics(Node* onGraphic, Node* offGraphic);
    const UiHandlerBinding& Binding() const { return m_Binding; }
    void SetBinding(UiHandlerBinding binding) { m_Binding = std::move(binding); }

    void OnPointerClick(Vec2 canvas) override;

private:
    void ApplyGraphics();

    bool m_IsOn = false;
    NodeRef m_On;
    NodeRef m_Off;
    UiHandlerBinding m_Binding;
};

}  // namespace fw
