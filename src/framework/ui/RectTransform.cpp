/*
 * Resolves anchors, pivot and size delta into sizes, positions and matrices. Nothing is cached:
 * each query walks up the parent chain, so a change to an ancestor shows at once. The position
 * lives in the node and the rest in this component. A missing parent rectangle counts as one of
 * zero size, which leaves a root with just its size delta.
 */
#include "framework/ui/RectTransform.h"

#include <vector>

namespace fw {

Vec2 RectTransform::AnchoredPosition() const {
    Node* node = GetNode();
    return node ? node->LocalPosition().XY() : Vec2{};
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
    if (Node* node = GetNode()) {
        // The node's z is kept, since only x and y belong to the layout.
        Vec3 local = node->LocalPosition();
        node->SetLocalPosition({p.x, p.y, local.z});
    }
}

Vec2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - Scale(m_SizeDelta, m_Pivot);
}

Vec2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Scale(m_SizeDelta, Vec2{1.f, 1.f} - m_Pivot);
}

// Moves the lower-left corner and leaves the upper-right one in place. With a centred pivot, size
// delta 100 and position 0, setting -30 gives offset 20, size delta 80 and position 10, so the far
// edge stays at 50.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 offset = v - OffsetMin();
    m_SizeDelta -= offset;
    SetAnchoredPosition(AnchoredPosition() + Scale(offset, Vec2{1.f, 1.f} - m_Pivot));
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 offset = v - OffsetMax();
    m_SizeDelta += offset;
    SetAnchoredPosition(AnchoredPosition() + Scale(offset, m_Pivot));
}

void RectTransform::StretchToParent() {
    m_AnchorMin = {0.f, 0.f};
    m_AnchorMax = {1.f, 1.f};
    m_SizeDelta = {};
    SetAnchoredPosition({});
}

void RectTransform::SetSizeWithCurrentAnchors(bool vertical, float size) {
    RectTransform* parent = ParentRect();
    const Vec2 parentSize = parent ? parent->Size() : Vec2{};
    if (vertical) {
        // Removes the part the anchors already span: for height 300 in a parent 400 high with
        // anchors 0.25 to 0.75, the delta is 300 - 200 = 100.
        m_SizeDelta.y = size - parentSize.y * (m_AnchorMax.y - m_AnchorMin.y);
    } else {
        m_SizeDelta.x = size - parentSize.x * (m_AnchorMax.x - m_AnchorMin.x);
    }
}

Vec2 RectTransform::PivotPositionIn(Vec2 parentSize, Vec2 parentPivot) const {
    const Vec2 parentMin = -Scale(parentPivot, parentSize);
    const Vec2 anchorMin = Scale(m_AnchorMin, parentSize);
    const Vec2 anchorMax = Scale(m_AnchorMax, parentSize);
    // Between spread anchors the reference point lies at the pivot's fraction of the span; with
    // equal anchors it is the anchor itself.
    const Vec2 reference = anchorMin + Scale(anchorMax - anchorMin, m_Pivot);
    return parentMin + reference + AnchoredPosition();
}

Affine2D RectTransform::LocalMatrix(Vec2 parentSize, Vec2 parentPivot, float visualScale) const {
    Node* node = GetNode();
    const Vec2 scale = (node ? node->LocalScale() : Vec2{1.f, 1.f}) * visualScale;
    const float rotation = node ? node->LocalRotation() : 0.f;
    return Affine2D::Translate(PivotPositionIn(parentSize, parentPivot)) *
           Affine2D::Rotate(rotation) * Affine2D::Scale(scale);
}

RectTransform* RectTransform::ParentRect() const {
    Node* node = GetNode();
    Node* parent = node ? node->Parent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::Size() const {
    RectTransform* parent = ParentRect();
    return SizeIn(parent ? parent->Size() : Vec2{});
}

UiRect RectTransform::Rect() const {
    const Vec2 size = Size();
    return {-Scale(m_Pivot, size), size};
}

Affine2D RectTransform::LocalToCanvas() const {
    std::vector<const RectTransform*> chain;
    for (const RectTransform* r = this; r; r = r->ParentRect()) {
        chain.push_back(r);
    }
    Affine2D m;
    Vec2 parentSize;
    Vec2 parentPivot;
    // Goes from root to element, because each matrix needs the size and pivot of the parent
    // resolved just before it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        m = m * (*it)->LocalMatrix(parentSize, parentPivot);
        parentSize = (*it)->SizeIn(parentSize);
        parentPivot = (*it)->m_Pivot;
    }
    return m;
}

Vec2 RectTransform::CanvasToLocal(Vec2 canvasPoint) const {
    auto inverse = LocalToCanvas().Inverse();
    return inverse ? inverse->Apply(canvasPoint) : Vec2{};
}

RectTransform& RectTransform::Of(Node& node) {
    if (auto* r = node.GetComponent<RectTransform>()) {
        return *r;
    }
    return *node.AddComponent<RectTransform>();
}

}  // namespace fw
