#pragma once

#include "framework/core/Vector.h"

namespace tavrik {

// Small vector-geometry helpers: nearest point of a segment, circle against box overlap, and
// flattening onto the ground plane. Vec2 and Vec3 forms behave the same.
class VectorUtils {
public:
    // Shortest offset from P to the segment A-B, both given relative to A (AP = P - A,
    // AB = B - A): -AP when AB is zero or P lies before A, AB - AP when it lies beyond B, else
    // the projection of AP on AB minus AP.
    static fw::Vec3 PointToSegment(fw::Vec3 AP, fw::Vec3 AB);
    // The same, and which part of the segment is nearest: -1 before A, 1 beyond B, 0 for an
    // inner point or a zero segment.
    static fw::Vec3 PointToSegment(fw::Vec3 AP, fw::Vec3 AB, int& offset);
    // The same with absolute points.
    static fw::Vec3 PointToSegment(fw::Vec3 P, fw::Vec3 A, fw::Vec3 B);
    static fw::Vec3 PointToSegment(fw::Vec3 P, fw::Vec3 A, fw::Vec3 B, int& offset);
    static fw::Vec2 PointToSegment(fw::Vec2 AP, fw::Vec2 AB);
    static fw::Vec2 PointToSegment(fw::Vec2 AP, fw::Vec2 AB, int& offset);
    static fw::Vec2 PointToSegment(fw::Vec2 P, fw::Vec2 A, fw::Vec2 B);
    static fw::Vec2 PointToSegment(fw::Vec2 P, fw::Vec2 A, fw::Vec2 B, int& offset);

    // Whether a circle (centre and radius in the rectangle's units) overlaps the axis-aligned
    // rectangle of size RectSize centred at the origin.
    static bool CircleAndRectOverlap(fw::Vec2 RectSize, fw::Vec2 CircleCenter, float Radius);

    // V with y = 0.
    static fw::Vec3 IgnoreY(fw::Vec3 V) { return {V.x, 0.f, V.z}; }
    // Sets V.y = 0 in place.
    static void IgnoreYNonAlloc(fw::Vec3& V) { V.y = 0.f; }
};

}  // namespace tavrik
