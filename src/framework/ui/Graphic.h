#pragma once

#include "framework/render/Color.h"
#include "framework/scene/Node.h"
#include "framework/ui/UiDrawContext.h"

namespace fw {

class RectTransform;

// Something the UI draws over its node's rectangle (images, texts). A graphic that is a
// raycast target catches touches inside its rectangle: the top-most one under the finger (in
// drawing order) decides which control gets the touch, and any one under it makes the board
// treat the touch as a touch on the interface. A disabled graphic neither draws nor catches.
class Graphic : public Component, public AlphaTarget {
public:
    Color GetColor() const { return m_Color; }
    void SetColor(Color color) { m_Color = color; }
    float GetAlpha() const override { return m_Color.a; }
    void SetAlpha(float alpha) override { m_Color.a = alpha; }
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool target) { m_RaycastTarget = target; }

    RectTransform& Rect() const;
    void OnAttach() override;

    virtual void Draw(const UiDrawContext& context) = 0;
    // Whether a point of the element's space (inside its rectangle) catches the touch.
    virtual bool HitTest(Vec2 /*localPoint*/, const UiRect& /*rect*/) const { return true; }

protected:
    explicit Graphic(bool raycastTarget = true) : m_RaycastTarget(raycastTarget) {}

private:
    Color m_Color;
    bool m_RaycastTarget = true;
};

}  // namespace fw
