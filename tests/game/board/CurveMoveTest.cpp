/*
 * Tests the Bezier curve mover on two levels: the static helpers on plain point lists, and the
 * component in a small scene. In the scene tests, nodes serve as control points, the component
 * samples them into a path, and Step feeds it fixed time steps so that no real time passes. Points
 * and target are set before the first update.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/scene/Node.h"
#include "game/board/CurveMove.h"

namespace {

using tavrik::CurveMove;

TEST(CurveMove, BinomialCoefficientsFromPascalsTriangle) {
    struct Case {
        int n, k;
        std::uint64_t expected;
    };
    // Choosing more items than there are gives 0, as in {3, 4, 0}. The last row is far beyond 32
    // bits, so it fails if the result is cut to a smaller integer type.
    const Case cases[] = {{0, 0, 1},
                          {1, 0, 1},
                          {1, 1, 1},
                          {5, 2, 10},
                          {10, 5, 252},
                          {3, 4, 0},
                          {60, 30, 118264581564861424ull}};
    for (const Case& c : cases) {
        EXPECT_EQ(CurveMove::calc_combination_number(c.n, c.k), c.expected)
            << "binom(" << c.n << ", " << c.k << ")";
    }
}

TEST(CurveMove, CurvePointsAndSampling) {
    const std::vector<fw::Vec3> three = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    // At t = 0.5 the three points weigh 0.25, 0.5 and 0.25, so x = 0.5 * 1 + 0.25 * 2 = 1 and y =
    // 0.5 * 2 = 1.
    const fw::Vec3 mid = CurveMove::bezier_interpolation_func(three, 3, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 1.f);
    EXPECT_FLOAT_EQ(mid.y, 1.f);
    EXPECT_FLOAT_EQ(mid.z, 0.f);

    const auto samples = CurveMove::draw_bezier_curves(three, 3, 0.02f);
    ASSERT_EQ(samples.size(), 51u);  // the float sum of 0.02 passes 1 after the 51st
    EXPECT_EQ(samples.front(), (fw::Vec3{0, 0, 0}));
    // On these points x equals 2t, so the last sample, at t just below 1, lies a little short of
    // the end point at x = 2.
    EXPECT_LT(samples.back().x, 2.f);
    EXPECT_GT(samples.back().x, 1.99f);

    const std::vector<fw::Vec3> one = {{3, 4, 5}};
    const auto single = CurveMove::draw_bezier_curves(one, 1, 0.02f);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], (fw::Vec3{3, 4, 5}));
}

// Runs the component's per-frame update at 60 frames a second.
void Step(fw::Scene& scene, int frames) {
    fw::FrameTime t;
    t.deltaTime = 1.f / 60.f;
    for (int i = 0; i < frames; ++i) {
        ++t.frame;
        scene.Update(t);
    }
}

TEST(CurveMove, OneTripOutAndBackEndsWithOneCall) {
    fw::Scene scene;
    fw::Node* holder = scene.Root().CreateChild("path");
    std::vector<fw::NodeRef> points;
    for (fw::Vec3 p : {fw::Vec3{0, 0, 0}, fw::Vec3{100, 200, 0}, fw::Vec3{200, 0, 0}}) {
        fw::Node* n = holder->CreateChild("p");
        n->SetWorldPosition(p);
        points.emplace_back(n);
    }
    fw::Node* box = scene.Root().CreateChild("box");
    auto* curve = holder->AddComponent<CurveMove>();
    curve->gameOjbet_tran = points;
    curve->Target = fw::NodeRef(box);
    int trips = 0;
    float farthest = 0.f;
    curve->MoveInit = [&] { ++trips; };
    // The frame limit, about 33 seconds of game time, ends the loop if the trip never completes.
    for (int frame = 0; frame < 2000 && trips == 0; ++frame) {
        Step(scene, 1);
        farthest = std::max(farthest, box->WorldPosition().x);
    }
    EXPECT_EQ(trips, 1);
    EXPECT_FALSE(curve->IsCanMove);
    EXPECT_EQ(curve->CurIndex, 0);
    EXPECT_GT(farthest, 199.f);  // it went out to the far end before coming back
    // Heading back, arriving at sample 1 turns the index to 0, which ends the trip there.
    EXPECT_LT((box->WorldPosition() - curve->paths[1]).Length(), 0.1f);

    Step(scene, 120);  // stopped: no further call until the caller restarts it
    EXPECT_EQ(trips, 1);
    // A restart sets both values again: the trip left the index at 0 and the flag cleared.
    curve->CurIndex = 1;
    curve->IsCanMove = true;
    Step(scene, 2000);
    EXPECT_EQ(trips, 2);
}

TEST(CurveMove, ASingleControlPointGivesNothingToMoveAlong) {
    fw::Scene scene;
    fw::Node* point = scene.Root().CreateChild("p");
    point->SetWorldPosition({5, 5, 0});
    fw::Node* box = scene.Root().CreateChild("box");
    auto* curve = scene.Root().CreateChild("c")->AddComponent<CurveMove>();
    curve->gameOjbet_tran = {fw::NodeRef(point)};
    curve->Target = fw::NodeRef(box);
    Step(scene, 30);
    EXPECT_EQ(curve->paths.size(), 1u);
    // With a path of one entry the target must stay at the origin and not jump to (5, 5, 0).
    EXPECT_EQ(box->WorldPosition(), (fw::Vec3{0, 0, 0}));
}

}  // namespace
