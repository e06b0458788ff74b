/*
 * Checks the geometry helpers against hand-worked cases: the offset from a point to a segment,
 * overlap of a circle and a rectangle, and flattening of y. The segment table runs the overloads
 * with and without the part output, and with A given or taken as the origin, and expects them to
 * agree.
 */
#include "game/util/VectorUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrik {
namespace {

using fw::Vec2;
using fw::Vec3;

void ExpectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(VectorUtils, PointToSegmentGivesTheOffsetToTheNearestPoint) {
    struct Case {
        const char* what;
        Vec3 p, a, b;
        Vec3 offset;
        int part;
    };
    // The offset leads from P to the nearest point: for P (5, 1) that is B (3, 0), giving (-2,
    // -1). part is 1 past B, -1 before A and 0 otherwise, including exactly at A and on a segment
    // of no length.
    const std::vector<Case> cases = {
        {"beyond B", {5, 1, 0}, {0, 0, 0}, {3, 0, 0}, {-2, -1, 0}, 1},
        {"before A", {-2, 2, 0}, {0, 0, 0}, {3, 0, 0}, {2, -2, 0}, -1},
        {"inner", {1, 2, 0}, {0, 0, 0}, {3, 0, 0}, {0, -2, 0}, 0},
        {"at A", {0, 2, 0}, {0, 0, 0}, {3, 0, 0}, {0, -2, 0}, 0},
        {"zero segment", {1, 1, 1}, {2, 2, 2}, {2, 2, 2}, {1, 1, 1}, 0},
        {"offset origin", {4, 4, 0}, {1, 1, 0}, {3, 3, 0}, {-1, -1, 0}, 1},
        {"in 3D", {1, 1, 5}, {0, 0, 0}, {0, 0, 10}, {-1, -1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 99 is no valid result, so it shows whether the call wrote part.
        int part = 99;
        ExpectNear(VectorUtils::PointToSegment(c.p, c.a, c.b, part), c.offset);
        EXPECT_EQ(part, c.part);
        ExpectNear(VectorUtils::PointToSegment(c.p - c.a, c.b - c.a), c.offset);
        ExpectNear(VectorUtils::PointToSegment(c.p, c.a, c.b), c.offset);
        // P + offset lies on the segment.
        const Vec3 onSegment = c.p + VectorUtils::PointToSegment(c.p, c.a, c.b);
        const Vec3 fromA = onSegment - c.a;
        const Vec3 ab = c.b - c.a;
        // This cross product is zero when the point lies on line AB as seen along z.
        EXPECT_NEAR(fromA.x * ab.y - fromA.y * ab.x, 0.f, 1e-4f);
    }
    int part = 99;
    const Vec2 flat = VectorUtils::PointToSegment(Vec2{5, 1}, Vec2{0, 0}, Vec2{3, 0}, part);
    EXPECT_EQ(flat, (Vec2{-2, -1}));
    EXPECT_EQ(part, 1);
    EXPECT_EQ(VectorUtils::PointToSegment(Vec2{1, 2}, Vec2{3, 0}), (Vec2{0, -2}));
}

TEST(VectorUtils, CircleAndRectOverlap) {
    struct Case {
        Vec2 center;
        float radius;
        bool overlaps;
    };
    const Vec2 rect{4, 2};  // half extents 2 x 1
    // The rectangle is centred on the origin. Near a corner the straight distance decides: (2.3,
    // 1.3) is about 0.42 from corner (2, 1), inside radius 0.5, but (2.4, 1.4) is about 0.57 away.
    const std::vector<Case> cases = {
        {{3, 0}, 1.5f, true},        {{3.6f, 0}, 1.5f, false},    {{-3, 0}, 1.5f, true},
        {{0, 1.4f}, 0.5f, true},     {{0, -1.6f}, 0.5f, false},   {{2.3f, 1.3f}, 0.5f, true},
        {{2.4f, 1.4f}, 0.5f, false}, {{0, 0}, 0.01f, true},       {{1.9f, 0.2f}, 0.01f, true},
        {{2.0f, 1.9f}, 1.0f, true},  {{2.8f, 1.2f}, 0.8f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VectorUtils::CircleAndRectOverlap(rect, c.center, c.radius), c.overlaps)
            << c.center.x << "," << c.center.y << " r " << c.radius;
    }
}

TEST(VectorUtils, IgnoreYFlattens) {
    EXPECT_EQ(VectorUtils::IgnoreY(Vec3{1, 2, 3}), (Vec3{1, 0, 3}));
    Vec3 v{4, 5, 6};
    VectorUtils::IgnoreYNonAlloc(v);
    EXPECT_EQ(v, (Vec3{4, 0, 6}));
}

}  // namespace
}  // namespace tavrik
