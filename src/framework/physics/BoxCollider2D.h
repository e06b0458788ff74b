#pragma once

#include "framework/physics/Collider2D.h"

namespace fw {

struct BoxCollider2DDef : Collider2DDef {
    Vec2 size{1.f, 1.f};  // full width and height, node space, world units before scaling
    float angle = 0.f;    // degrees counter-clockwise about the offset, node space
};

// A rectangle, optionally turned within its node.
class BoxCollider2D : public Collider2D {
public:
    explicit BoxCollider2D(const BoxCollider2DDef& def = {});
    Vec2 Size() const { return m_Size; }
    // Negative sizes are logged as a warning and ignored.
    void SetSize(Vec2 size);
    float Angle() const { return m_Angle; }
    void SetAngle(float degrees);
    bool OverlapPoint(Vec2 worldPoint) const override;

protected:
    void BuildShapes(const detail::ShapeXf& xf, std::vector<detail::ShapeData>& out) const override;

private:
    void Corners(Vec2 out[4]) const;
    Vec2 m_Size;
    float m_Angle;
};

}  // namespace fw
