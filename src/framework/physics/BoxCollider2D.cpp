/*
 * Keeps a rectangle as full size, angle and offset in node space, and works out its corners when
 * the shapes are built. Setters pass real changes to ShapeChanged, which does nothing while the
 * collider is unattached. The point test uses the stored values directly, so it needs a node but
 * no physics body.
 */
#include "framework/physics/BoxCollider2D.h"

#include <cmath>

#include "framework/log/Log.h"
#include "framework/physics/PhysicsInternal.h"

namespace fw {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
}

// A negative size is turned positive here, while SetSize refuses it, so m_Size is never negative
// either way.
BoxCollider2D::BoxCollider2D(const BoxCollider2DDef& def)
    : Collider2D(def), m_Size{std::fabs(def.size.x), std::fabs(def.size.y)}, m_Angle(def.angle) {}

void BoxCollider2D::SetSize(Vec2 size) {
    if (size.x < 0.f || size.y < 0.f) {
        Log::Warning("BoxCollider2D: negative size ignored");
        return;
    }
    if (size == m_Size) {
        return;
    }
    m_Size = size;
    ShapeChanged();
}

void BoxCollider2D::SetAngle(float degrees) {
    if (degrees == m_Angle) {
        return;
    }
    m_Angle = degrees;
    ShapeChanged();
}

// Turns corners about the box centre before adding the offset: size (2, 1) at 90 degrees puts
// corner (1, 0.5) at offset + (-0.5, 1).
void BoxCollider2D::Corners(Vec2 out[4]) const {
    float c = std::cos(m_Angle * kDegToRad), s = std::sin(m_Angle * kDegToRad);
    float hx = m_Size.x * 0.5f, hy = m_Size.y * 0.5f;
    const Vec2 local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int i = 0; i < 4; ++i) {
        out[i] = Offset() + Vec2{local[i].x * c - local[i].y * s, local[i].x * s + local[i].y * c};
    }
}

bool BoxCollider2D::OverlapPoint(Vec2 worldPoint) const {
    const Node* node = GetNode();
    if (!node) {
        return false;
    }
    Vec2 d = node->WorldToLocal(worldPoint) - Offset();
    // Turning the point back by the angle allows a plain half-extent test.
    float c = std::cos(-m_Angle * kDegToRad), s = std::sin(-m_Angle * kDegToRad);
    Vec2 r{d.x * c - d.y * s, d.x * s + d.y * c};
    const float eps = 1e-5f;
    return std::fabs(r.x) <= m_Size.x * 0.5f + eps && std::fabs(r.y) <= m_Size.y * 0.5f + eps;
}

void BoxCollider2D::BuildShapes(const detail::ShapeXf& xf,
                                std::vector<detail::ShapeData>& out) const {
    Vec2 corners[4];
    Corners(corners);
    detail::ShapeData& s = out.emplace_back();
    s.type = detail::ShapeData::Type::Polygon;
    s.count = 4;
    for (int i = 0; i < 4; ++i) {
        s.points[i] = xf.Apply(corners[i]);
    }
}

}  // namespace fw
