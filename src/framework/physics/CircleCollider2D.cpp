/*
 * Holds a radius in node space and scales it on two paths: OverlapPoint reads the node's world
 * scale itself, while BuildShapes takes the factor from the transform it is given. Both must
 * follow the same scaling rule, or point tests and simulated shapes would disagree.
 */
#include "framework/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "framework/log/Log.h"
#include "framework/physics/PhysicsInternal.h"

namespace fw {

// A negative radius becomes 0 here instead of being refused.
CircleCollider2D::CircleCollider2D(const CircleCollider2DDef& def)
    : Collider2D(def), m_Radius(std::max(0.f, def.radius)) {}

void CircleCollider2D::SetRadius(float radius) {
    if (radius < 0.f) {
        Log::Warning("CircleCollider2D: negative radius ignored");
        return;
    }
    if (radius == m_Radius) {
        return;
    }
    m_Radius = radius;
    ShapeChanged();
}

bool CircleCollider2D::OverlapPoint(Vec2 worldPoint) const {
    const Node* node = GetNode();
    if (!node) {
        return false;
    }
    Vec2 center = node->LocalToWorld(Offset());
    Vec2 s = node->WorldScale();
    // Radius 0.5 at scale (2, -3) gives 1.5.
    float r = m_Radius * std::max(std::fabs(s.x), std::fabs(s.y));
    return (worldPoint - center).SqrLength() <= r * r;
}

void CircleCollider2D::BuildShapes(const detail::ShapeXf& xf,
                                   std::vector<detail::ShapeData>& out) const {
    detail::ShapeData& s = out.emplace_back();
    s.type = detail::ShapeData::Type::Circle;
    s.center = xf.Apply(Offset());
    s.radius = m_Radius * xf.radiusScale;
}

}  // namespace fw
