/*
 * Turns pointer positions and set values into one clamped value, and shows it by moving the
 * anchors of the fill and handle nodes. A touch becomes a fraction of the rectangle, then a value,
 * and goes through SetValue, which notifies listeners; changes of range or rounding take the
 * silent path.
 */
#include "framework/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/RectTransform.h"

namespace fw {

float Slider::Clamp(float v) const {
    // Ordering the limits first lets a range run backwards, such as 10 to 0, since std::clamp
    // needs its low bound first.
    v = std::clamp(v, std::min(m_Min, m_Max), std::max(m_Min, m_Max));
    return m_WholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float value) {
    const float v = Clamp(value);
    if (v == m_Value) {
        UpdateVisuals();
        return;
    }
    m_Value = v;
    UpdateVisuals();
    // A listener may destroy the slider, so the binding is read only if the node is still there
    // after the signal.
    NodeRef self(GetNode());
    onValueChanged.Emit(v);
    if (Node* node = self.Get()) {
        UiEventReceiver::InvokeBinding(*node, m_Binding, v);
    }
}

void Slider::SetValueWithoutNotify(float value) {
    m_Value = Clamp(value);
    UpdateVisuals();
}

void Slider::SetRange(float min, float max) {
    m_Min = min;
    m_Max = max;
    // The value may move without notice: 8 in 0..10 becomes 5 when the range shrinks to 0..5.
    SetValueWithoutNotify(m_Value);
}

void Slider::SetWholeNumbers(bool whole) {
    m_WholeNumbers = whole;
    SetValueWithoutNotify(m_Value);
}

float Slider::NormalizedValue() const {
    if (m_Max == m_Min) {
        return 0.f;
    }
    return std::clamp((m_Value - m_Min) / (m_Max - m_Min), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(m_Min + (m_Max - m_Min) * std::clamp(t, 0.f, 1.f));
}

void Slider::SetDirection(SliderDirection direction) {
    m_Direction = direction;
    UpdateVisuals();
}

void Slider::SetFillRect(Node* fill) {
    m_Fill = NodeRef(fill);
    UpdateVisuals();
}

void Slider::SetHandleRect(Node* handle) {
    m_Handle = NodeRef(handle);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool reverse =
        m_Direction == SliderDirection::RightToLeft || m_Direction == SliderDirection::TopToBottom;
    const bool vertical =
        m_Direction == SliderDirection::BottomToTop || m_Direction == SliderDirection::TopToBottom;
    if (Node* fill = m_Fill.Get()) {
        RectTransform& r = RectTransform::Of(*fill);
        Vec2 lo{0.f, 0.f};
        Vec2 hi{1.f, 1.f};
        // Only the anchor on the sliding axis moves. At t = 0.3 the fill covers 0 to 0.3 of its
        // parent, or 0.7 to 1 when reversed.
        float& from = vertical ? lo.y : lo.x;
        float& to = vertical ? hi.y : hi.x;
        if (reverse) {
            from = 1.f - t;
        } else {
            to = t;
        }
        r.SetAnchors(lo, hi);
    }
    if (Node* handle = m_Handle.Get()) {
        RectTransform& r = RectTransform::Of(*handle);
        const float at = reverse ? 1.f - t : t;
        Vec2 lo = vertical ? Vec2{0.f, at} : Vec2{at, 0.f};
        Vec2 hi = vertical ? Vec2{1.f, at} : Vec2{at, 1.f};
        r.SetAnchors(lo, hi);
    }
}

void Slider::SetFromPointer(Vec2 canvas) {
    RectTransform* rect = GetNode()->GetComponent<RectTransform>();
    if (!rect) {
        return;
    }
    const Vec2 local = rect->CanvasToLocal(canvas);
    const UiRect r = rect->Rect();
    const bool vertical =
        m_Direction == SliderDirection::BottomToTop || m_Direction == SliderDirection::TopToBottom;
    const float span = vertical ? r.size.y : r.size.x;
    if (span <= 0.f) {
        return;
    }
    // With min.x = -100 and a width of 200, local.x = 50 gives 0.75, or 0.25 from right to left.
    // Beyond the ends SetNormalizedValue clamps it.
    float t = vertical ? (local.y - r.min.y) / span : (local.x - r.min.x) / span;
    if (m_Direction == SliderDirection::RightToLeft ||
        m_Direction == SliderDirection::TopToBottom) {
        t = 1.f - t;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(Vec2 canvas) {
    Selectable::OnPointerDown(canvas);
    if (IsInteractable()) {
        SetFromPointer(canvas);
    }
}

void Slider::OnDrag(Vec2 canvas, Vec2) {
    // Asked again on each move, because the control may be turned off during a drag.
    if (IsInteractable()) {
        SetFromPointer(canvas);
    }
}

}  // namespace fw
