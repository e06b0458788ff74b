#pragma once

#include <span>
#include <vector>

#include "framework/physics/Collider2D.h"

namespace fw {

struct PolygonCollider2DDef : Collider2DDef {
    std::vector<Vec2> points;  // outline in node space (either winding); empty: a unit square
};

// A simple polygon (no crossing edges), convex or not. Box2D takes convex pieces of at most 8
// vertices, so larger or concave outlines are split into such pieces once, when the points are
// set; the outline itself is kept for point tests. Points are relative to the offset.
class PolygonCollider2D : public Collider2D {
public:
    explicit PolygonCollider2D(const PolygonCollider2DDef& def = {});
    const std::vector<Vec2>& Points() const { return m_Points; }
    // Throws std::invalid_argument with the reason when the outline has fewer than 3 distinct
    // points, no area, or crossing edges; the collider keeps its old shape then.
    void SetPoints(std::vector<Vec2> points);
    // Convex pieces the outline was split into (counter-clockwise, 3..8 vertices each).
    const std::vector<std::vector<Vec2>>& Pieces() const { return m_Pieces; }
    bool OverlapPoint(Vec2 worldPoint) const override;

    // Splits a simple polygon into convex pieces of at most maxVertices vertices. Throws
    // std::invalid_argument like SetPoints.
    static std::vector<std::vector<Vec2>> Decompose(std::span<const Vec2> outline,
                                                    int maxVertices = 8);

protected:
    void BuildShapes(const detail::ShapeXf& xf, std::vector<detail::ShapeData>& out) const override;

private:
    std::vector<Vec2> m_Points;
    std::vector<std::vector<Vec2>> m_Pieces;
};

}  // namespace fw
