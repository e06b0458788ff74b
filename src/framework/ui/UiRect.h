#pragma once

#include <algorithm>

#include "framework/core/Vector.h"

namespace fw {

// An axis-aligned rectangle: its lower-left corner and its size. In canvas and element space y
// points up; in screen space (pixels) y points down and min is the top-left corner.
struct UiRect {
    Vec2 min;
    Vec2 size;

    static UiRect FromMinMax(Vec2 lo, Vec2 hi) { return {lo, hi - lo}; }
    Vec2 Max() const { return min + size; }
    Vec2 Center() const { return min + size * 0.5f; }
    float Width() const { return size.x; }
    float Height() const { return size.y; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool Empty() const { return size.x <= 0.f || size.y <= 0.f; }
    // The overlap of two rectangles (empty when they do not meet).
    UiRect Intersect(const UiRect& o) const {
        Vec2 lo{std::max(min.x, o.min.x), std::max(min.y, o.min.y)};
        Vec2 hi{std::min(Max().x, o.Max().x), std::min(Max().y, o.Max().y)};
        return {lo, Vec2{std::max(0.f, hi.x - lo.x), std::max(0.f, hi.y - lo.y)}};
    }
    bool operator==(const UiRect&) const = default;
};

// Component-wise product of two vectors (sizes times fractions).
inline Vec2 Scale(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

}  // namespace fw
