#pragma once

#include "framework/physics/Collider2D.h"

namespace fw {

struct CircleCollider2DDef : Collider2DDef {
    float radius = 0.5f;  // node space, world units before scaling
};

// A circle. Its radius scales with the larger absolute world scale of the node.
class CircleCollider2D : public Collider2D {
public:
    explicit CircleCollider2D(const CircleCollider2DDef& def = {});
    float Radius() const { return m_Radius; }
    // Negative radii are logged as a warning and ignored.
    void SetRadius(float radius);
    bool OverlapPoint(Vec2 worldPoint) const override;

protected:
    void BuildShapes(const detail::ShapeXf& xf, std::vector<detail::ShapeData>& out) const override;

private:
    float m_Radius;
};

}  // namespace fw
