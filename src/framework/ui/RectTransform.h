#pragma once

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"
#include "framework/ui/Affine2D.h"
#include "framework/ui/UiRect.h"

namespace fw {

// Where a UI element sits inside its parent's rectangle. The anchors (fractions of the parent's
// rectangle, (0,0) lower-left, (1,1) upper-right) give a reference area; the size delta adds
// to it (the element's size is the anchors' span of the parent plus the size delta); the pivot
// (fractions of the element) is the point the anchored position places, relative to the
// anchors' reference point. Everything is in pixels of the 1080 x 1920 canvas with y up.
//
// The anchored position is the node's local position (x, y), so the node tweens (LocalMove,
// shakes, punches) and animation clips move UI elements too; the node's local rotation (degrees,
// counter-clockwise) and scale turn and scale the element about its pivot. A node with a rect
// transform whose parent has none is the root of a UI tree: its size is its size delta.
class RectTransform : public Component {
public:
    Vec2 AnchorMin() const { return m_AnchorMin; }
    void SetAnchorMin(Vec2 v) { m_AnchorMin = v; }
    Vec2 AnchorMax() const { return m_AnchorMax; }
    void SetAnchorMax(Vec2 v) { m_AnchorMax = v; }
    void SetAnchors(Vec2 min, Vec2 max) {
        m_AnchorMin = min;
        m_AnchorMax = max;
    }
    Vec2 Pivot() const { return m_Pivot; }
    void SetPivot(Vec2 v) { m_Pivot = v; }
    // Canvas pixels added to the anchors' span.
    Vec2 SizeDelta() const { return m_SizeDelta; }
    void SetSizeDelta(Vec2 v) { m_SizeDelta = v; }
    // Canvas pixels from the anchors' reference point to the pivot (the node's local x, y).
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 p);

    // Edges relative to the anchors: lower-left corner and upper-right corner offsets.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Anchors (0,0)-(1,1), zero position and size delta: fills the parent exactly.
    void StretchToParent();
    // Keeps the anchors and sets the size along x (vertical false) or y, in canvas pixels.
    void SetSizeWithCurrentAnchors(bool vertical, float size);

    // Size inside a parent of parentSize.
    Vec2 SizeIn(Vec2 parentSize) const {
        return Scale(m_AnchorMax - m_AnchorMin, parentSize) + m_SizeDelta;
    }
    // The pivot's place in the parent's space (origin at the parent's pivot), for a parent of
    // parentSize and parentPivot.
    Vec2 PivotPositionIn(Vec2 parentSize, Vec2 parentPivot) const;
    // The map from this element's space (origin at its pivot) to its parent's space. visualScale
    // multiplies the scale for drawing only (a pressed button shrinks a little).
    Affine2D LocalMatrix(Vec2 parentSize, Vec2 parentPivot, float visualScale = 1.f) const;

    // Live values through the parent chain.
    RectTransform* ParentRect() const;
    Vec2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    // The element's rectangle in its own space (lower-left corner at -pivot x size).
    UiRect Rect() const;
    // From this element's space to the space of the root of its UI tree (the canvas).
    Affine2D LocalToCanvas() const;
    // A canvas point in this element's space; the pivot when the element is squashed flat.
    Vec2 CanvasToLocal(Vec2 canvasPoint) const;

    // The rect transform of node, added when it has none.
    static RectTransform& Of(Node& node);

private:
    Vec2 m_AnchorMin{0.5f, 0.5f};
    Vec2 m_AnchorMax{0.5f, 0.5f};
    Vec2 m_Pivot{0.5f, 0.5f};
    Vec2 m_SizeDelta{100.f, 100.f};  // canvas pixels
};

}  // namespace fw
