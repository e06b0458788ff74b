#pragma once

#include "framework/core/Signal.h"
#include "framework/ui/Selectable.h"
#include "framework/ui/UiEventReceiver.h"

namespace fw {

// A control that clicks when the finger goes up over it after going down on it (and did not
// drag away). A click while not interactable does nothing. Listeners: the onClick signal, then
// the handler bound by name in the layout.
class Button : public Selectable {
public:
    Signal<> onClick;

    const UiHandlerBinding& Binding() const { return m_Binding; }
    void SetBinding(UiHandlerBinding binding) { m_Binding = std::move(binding); }

    // Which keys press it when its form is the top one (UIComponent::PressTopButton): Enter,
    // Space or a controller's A for a submit button; Escape or B for a cancel button.
    bool IsSubmit() const { return m_Submit; }
    void SetSubmit(bool submit) { m_Submit = submit; }
    bool IsCancel() const { return m_Cancel; }
    void SetCancel(bool cancel) { m_Cancel = cancel; }

    // Clicks as a finger would (does nothing while not interactable).
    void Click();
    void OnPointerClick(Vec2 canvas) override;

private:
    UiHandlerBinding m_Binding;
    bool m_Submit = false;
    bool m_Cancel = false;
};

}  // namespace fw
