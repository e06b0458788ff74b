/*
 * Finds the shortest offset from a point to a segment and tests a circle against a centred box.
 * The PointToSegment overloads all end in the Offset template, which serves Vec2 and Vec3 alike;
 * absolute points are first made relative to A.
 */
#include "game/util/VectorUtils.h"

#include <cmath>
#include <utility>

namespace tavrik {

namespace {

template <class V>
V Offset(V AP, V AB, int& offset) {
    const float lengthSq = V::Dot(AB, AB);
    // A zero segment has to leave here, before the division by lengthSq.
    if (lengthSq == 0.f) {
        offset = 0;
        return -AP;
    }
    const float dot = V::Dot(AP, AB);
    if (dot < 0.f) {
        offset = -1;
        return -AP;
    }
    // With AP = (3, 4) and AB = (10, 0), t is 30 / 100 = 0.3 and the result (3, 0) - (3, 4) = (0,
    // -4). A t of exactly 0 or 1 still reports offset 0.
    const float t = dot / lengthSq;
    if (t > 1.f) {
        offset = 1;
        return AB - AP;
    }
    offset = 0;
    return AB * t - AP;
}

}  // namespace

fw::Vec3 VectorUtils::PointToSegment(fw::Vec3 AP, fw::Vec3 AB) {
    int offset = 0;
    return Offset(AP, AB, offset);
}

fw::Vec3 VectorUtils::PointToSegment(fw::Vec3 AP, fw::Vec3 AB, int& offset) {
    return Offset(AP, AB, offset);
}

fw::Vec3 VectorUtils::PointToSegment(fw::Vec3 P, fw::Vec3 A, fw::Vec3 B) {
    int offset = 0;
    return Offset(P - A, B - A, offset);
}

fw::Vec3 VectorUtils::PointToSegment(fw::Vec3 P, fw::Vec3 A, fw::Vec3 B, int& offset) {
    return Offset(P - A, B - A, offset);
}

fw::Vec2 VectorUtils::PointToSegment(fw::Vec2 AP, fw::Vec2 AB) {
    int offset = 0;
    return Offset(AP, AB, offset);
}

fw::Vec2 VectorUtils::PointToSegment(fw::Vec2 AP, fw::Vec2 AB, int& offset) {
    return Offset(AP, AB, offset);
}

fw::Vec2 VectorUtils::PointToSegment(fw::Vec2 P, fw::Vec2 A, fw::Vec2 B) {
    int offset = 0;
    return Offset(P - A, B - A, offset);
}

fw::Vec2 VectorUtils::PointToSegment(fw::Vec2 P, fw::Vec2 A, fw::Vec2 B, int& offset) {
    return Offset(P - A, B - A, offset);
}

bool VectorUtils::CircleAndRectOverlap(fw::Vec2 RectSize, fw::Vec2 CircleCenter, float Radius) {
    float hx = RectSize.x * 0.5f;
    float hy = RectSize.y * 0.5f;
    float cx = std::fabs(CircleCenter.x);
    float cy = std::fabs(CircleCenter.y);
    // Work in the half of the quadrant on the corner's y side: when the centre lies past the
    // corner's diagonal (cx / cy > hx / hy, compared without dividing), swap the axes.
    if (cx * hy > hx * cy) {
        std::swap(cx, cy);
        std::swap(hx, hy);
    }
    // Here cx * hy <= hx * cy, so the side at hy is nearest if cx < hx, else the corner. Size (4,
    // 2), centre (3, 0), radius 1.5 swaps to cx 0, cy 3, hx 1, hy 2, and 3 < 3.5 overlaps. Mere
    // touching does not count.
    if (cx < hx) {
        return cy < hy + Radius;
    }
    const float dx = hx - cx;
    const float dy = hy - cy;
    return dx * dx + dy * dy < Radius * Radius;
}

}  // namespace tavrik
