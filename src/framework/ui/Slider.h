#pragma once

#include "framework/core/Signal.h"
#include "framework/ui/Selectable.h"
#include "framework/ui/UiEventReceiver.h"

namespace fw {

// Which way a slider's value grows.
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between a minimum and a maximum shown as a fill (the fill rectangle's anchors cover
// the filled part of its parent) and an optional handle. An interactable slider follows the
// finger when pressed or dragged; progress bars are sliders that are not interactable.
// Listeners hear every change of value: the onValueChanged signal, then the bound handler.
class Slider : public Selectable {
public:
    Signal<float> onValueChanged;

    float Value() const { return m_Value; }
    // Clamped to the range (and rounded with whole numbers); listeners hear of a change.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float MinValue() const { return m_Min; }
    float MaxValue() const { return m_Max; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool whole);
    // The value as a fraction of the range, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection direction);

    void SetFillRect(Node* fill);
    void SetHandleRect(Node* handle);
    Node* FillRect() const { return m_Fill.Get(); }
    const UiHandlerBinding& Binding() const { return m_Binding; }
    void SetBinding(UiHandlerBinding binding) { m_Binding = std::move(binding); }

    bool HandlesDrag() const override { return IsInteractable(); }
    void OnPointerDown(Vec2 canvas) override;
    void OnDrag(Vec2 canvas, Vec2 delta) override;

private:
    float Clamp(float v) const;
    void UpdateVisuals();
    void SetFromPointer(Vec2 canvas);

    float m_Value = 0.f;
    float m_Min = 0.f;
    float m_Max = 1.f;
    bool m_WholeNumbers = false;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    NodeRef m_Fill;
    NodeRef m_Handle;
    UiHandlerBinding m_Binding;
};

}  // namespace fw
