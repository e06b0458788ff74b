/*
 * Checks the physics world's point, circle and ray queries, the splitting of polygon outlines into
 * convex pieces, and the colliders' own point tests. Most query checks run without a step before
 * them, so they rely on a query seeing the nodes as they stand. Area and RegularPolygon give the
 * decomposition test its outlines and an independent measure of the result. The last test uses a
 * free node with no physics world at all.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "framework/physics/PolygonCollider2D.h"

namespace {

using namespace physicstest;

class PhysicsQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Register returns a layer's index, whereas queries take a mask, so the tests shift: 1u <<
        // m_Ground. A plain 1u is the mask of layer 0.
        m_Ground = m_World.Layers().Register("Ground");
        m_Hammer = m_World.Layers().Register("HummerSelect");
    }
    fw::Scene m_Scene;
    fw::PhysicsWorld m_World;
    int m_Ground = 0;
    int m_Hammer = 0;
    fw::Node& Root() { return m_Scene.Root(); }
};

TEST_F(PhysicsQueryTest, OverlapPointFiltersByLayerAndTriggerAndSortsByAge) {
    MakeBox(Root(), "floor", {0.f, 0.f}, {4.f, 4.f}, m_Ground);
    MakeBox(Root(), "zone", {0.f, 0.f}, {2.f, 2.f}, 0, true);
    MakeBox(Root(), "target", {0.5f, 0.f}, {2.f, 2.f}, m_Hammer, true);
    auto names = [](const std::vector<fw::Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) {
            out.push_back(c->GetNode()->Name());
        }
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names(m_World.OverlapPoint({0.f, 0.f})), (V{"floor", "zone", "target"}));
    EXPECT_EQ(names(m_World.OverlapPoint({0.f, 0.f}, 1u << m_Hammer)), (V{"target"}));
    EXPECT_EQ(names(m_World.OverlapPoint({0.f, 0.f}, 1u << m_Ground | 1u)), (V{"floor", "zone"}));
    // The last argument leaves out triggers, and both "zone" and "target" are triggers.
    EXPECT_EQ(names(m_World.OverlapPoint({0.f, 0.f}, fw::PhysicsLayers::kAllLayers, false)),
              (V{"floor"}));
    // The zone ends at x 1 and the target, centred at 0.5, at 1.5, so x 1.3 lies in the floor and
    // the target only.
    EXPECT_EQ(names(m_World.OverlapPoint({1.3f, 0.f})), (V{"floor", "target"}));
    EXPECT_TRUE(m_World.OverlapPoint({3.f, 3.f}).empty());
}

TEST_F(PhysicsQueryTest, QueriesSeeNodesMovedSinceTheLastStepAndTheirCurrentLayer) {
    fw::Node* fruit = MakeBall(Root(), "fruit", {0.f, 0.f}, 0.5f);
    fruit->GetComponent<fw::Rigidbody2D>()->SetGravityScale(0.f);
    m_World.Step(m_World.FixedStep());
    // No step follows this move or the layer change below, so the query itself has to take them
    // into account; a stale body would still be at the origin.
    fruit->SetWorldPosition({5.f, 5.f, 0.f});
    EXPECT_EQ(m_World.OverlapPoint({5.f, 5.f}).size(), 1u);
    EXPECT_TRUE(m_World.OverlapPoint({5.f, 5.f}, 1u << m_Hammer).empty());
    fruit->SetLayer(m_Hammer);  // a landed fruit becomes a hammer target
    EXPECT_EQ(m_World.OverlapPoint({5.f, 5.f}, 1u << m_Hammer).size(), 1u);
}

TEST_F(PhysicsQueryTest, RaycastHitsTheFirstColliderOfTheMaskedLayers) {
    MakeBox(Root(), "near", {2.f, 0.f}, {1.f, 1.f}, m_Ground);
    MakeBox(Root(), "far", {5.f, 0.f}, {1.f, 1.f}, m_Hammer);
    // The direction has length 2 on purpose. The near box's face is at 2 - 0.5 = 1.5, and a
    // distance of 1.5 with a fraction of 1.5 / 100 = 0.015 shows that only the direction counts,
    // not its length.
    auto hit = m_World.Raycast({0.f, 0.f}, {2.f, 0.f}, 100.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->GetNode()->Name(), "near");
    EXPECT_NEAR(hit->point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -1.f, 1e-4f);
    EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
    EXPECT_NEAR(hit->fraction, 0.015f, 1e-4f);

    // The mask passes over the near box standing in the way. Even with this huge length the hit
    // must be within 0.001 of the far box's face at 4.5.
    hit = m_World.Raycast({0.f, 0.f}, {1.f, 0.f}, std::pow(2.f, 31.f), 1u << m_Hammer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->GetNode()->Name(), "far");
    EXPECT_NEAR(hit->point.x, 4.5f, 1e-3f);

    EXPECT_FALSE(m_World.Raycast({0.f, 0.f}, {1.f, 0.f}, 1.f));             // too short
    EXPECT_FALSE(m_World.Raycast({0.f, 0.f}, {0.f, 1.f}, 100.f));           // misses
    EXPECT_FALSE(m_World.Raycast({0.f, 0.f}, {0.f, 0.f}, 100.f));           // no direction
    EXPECT_FALSE(m_World.Raycast({0.f, 0.f}, {1.f, 0.f}, 100.f, 1u << 0));  // wrong layers

    hit = m_World.Raycast({5.f, 0.f}, {1.f, 0.f}, 10.f);  // starts inside "far"
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->GetNode()->Name(), "far");
    // A ray that starts inside a collider hits it at fraction 0, with a normal pointing against
    // the ray.
    EXPECT_EQ(hit->fraction, 0.f);
    EXPECT_NEAR(hit->normal.x, -1.f, 1e-6f);
}

TEST_F(PhysicsQueryTest, OverlapCircleFindsShapesItTouches) {
    MakeBox(Root(), "a", {0.f, 0.f}, {1.f, 1.f});
    MakeBox(Root(), "b", {3.f, 0.f}, {1.f, 1.f});
    std::vector<fw::Collider2D*> out;
    // Box edges at x 0.5 and 2.5.
    EXPECT_EQ(m_World.OverlapCircle({1.5f, 0.f}, 0.95f, fw::PhysicsLayers::kAllLayers, out), 0);
    EXPECT_EQ(m_World.OverlapCircle({1.5f, 0.f}, 1.05f, fw::PhysicsLayers::kAllLayers, out), 2);
    // From x 2.2 the edge of "b" is 0.3 away and that of "a" 1.7, so only "b" is in reach. The
    // vector still holds the previous call's results, so finding "b" first relies on each call
    // starting the list anew.
    EXPECT_EQ(m_World.OverlapCircle({2.2f, 0.f}, 0.9f, fw::PhysicsLayers::kAllLayers, out), 1);
    EXPECT_EQ(out[0]->GetNode()->Name(), "b");
}

TEST(PointInPolygon, EvenOddWithEdgesInside) {
    // A "U": concave notch between x 1..2 above y 1.
    const std::vector<fw::Vec2> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                     {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    struct Case {
        fw::Vec2 p;
        bool inside;
    };
    // Points on the outline count as inside: (0, 1.5) is on the left edge, (1.5, 1) on the notch's
    // floor and (3, 3) on a corner.
    for (Case c : {Case{{0.5f, 2.f}, true}, Case{{1.5f, 2.f}, false}, Case{{1.5f, 0.5f}, true},
                   Case{{2.5f, 2.9f}, true}, Case{{-0.1f, 1.f}, false}, Case{{0.f, 1.5f}, true},
                   Case{{1.5f, 1.f}, true}, Case{{3.f, 3.f}, true}, Case{{4.f, 0.f}, false}}) {
        EXPECT_EQ(fw::PhysicsWorld::PointInPolygon(c.p, u), c.inside) << c.p.x << "," << c.p.y;
    }
    // Two points enclose nothing, so the answer is false even for a point that is one of them.
    EXPECT_FALSE(
        fw::PhysicsWorld::PointInPolygon({0.f, 0.f}, std::vector<fw::Vec2>{{0, 0}, {1, 1}}));
}

// Signed area by the shoelace sum, positive for counter-clockwise outlines. The U is 3 * 3 minus a
// notch of 1 * 2, so 7, and reversed it gives -7. The modulo joins the last point to the first.
float Area(const std::vector<fw::Vec2>& p) {
    float a = 0.f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const fw::Vec2& u = p[i];
        const fw::Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Points run counter-clockwise from (r, 0), and the first is not repeated at the end.
std::vector<fw::Vec2> RegularPolygon(int n, float r) {
    std::vector<fw::Vec2> p;
    for (int i = 0; i < n; ++i) {
        float a = 2.f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return p;
}

TEST(PolygonDecompose, SplitsIntoConvexPiecesOfAtMostEightThatCoverTheOutline) {
    const std::vector<fw::Vec2> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                     {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    std::vector<fw::Vec2> cw(u.rbegin(), u.rend());
    for (const auto& outline :
         {u, cw, RegularPolygon(12, 1.f), RegularPolygon(40, 2.f), RegularPolygon(5, 1.f)}) {
        auto pieces = fw::PolygonCollider2D::Decompose(outline);
        float total = 0.f;
        for (const auto& piece : pieces) {
            ASSERT_GE(piece.size(), 3u);
            // Box2D polygons hold 8 vertices by default, so the outlines with 12 and 40 points
            // have to be split although they are convex.
            ASSERT_LE(piece.size(), 8u);
            EXPECT_GT(Area(piece), 0.f);  // counter-clockwise
            for (std::size_t i = 0; i < piece.size(); ++i) {
                fw::Vec2 a = piece[i], b = piece[(i + 1) % piece.size()],
                         c = piece[(i + 2) % piece.size()];
                // The cross product of successive edges is positive at a left turn, so asking for
                // it at each corner makes the piece convex. The small negative bound admits
                // straight corners and rounding.
                EXPECT_GE((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), -1e-5f);
            }
            total += Area(piece);
        }
        EXPECT_NEAR(total, std::fabs(Area(outline)), 1e-3f);
    }
    EXPECT_EQ(fw::PolygonCollider2D::Decompose(RegularPolygon(8, 1.f)).size(), 1u);
    EXPECT_EQ(fw::PolygonCollider2D::Decompose(u).size(), 3u);
}

TEST(PolygonDecompose, RejectsOutlinesBox2DCannotTake) {
    struct Case {
        std::vector<fw::Vec2> points;
        std::string message;
    };
    // The second outline has four points but only two distinct ones. In the fourth, the edge from
    // (0, 0) to (3, 3) crosses the one from (3, 0) to (0, 1) at (0.75, 0.75).
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 0}}, "at least 3 distinct points"},
        {{{0, 0}, {1, 0}, {1, 0}, {0, 0}}, "at least 3 distinct points"},
        {{{0, 0}, {1, 1}, {2, 2}}, "no area"},
        {{{0, 0}, {3, 3}, {3, 0}, {0, 1}}, "cross each other"},
        {{{0, 0}, {1, 0}, {NAN, 1}}, "not a finite number"},
    };
    for (const Case& c : cases) {
        try {
            fw::PolygonCollider2D::Decompose(c.points);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(PhysicsQueryTest, ConcavePolygonColliderCollidesAsItsOutline) {
    // A cup made of one concave polygon catches a ball dropped into it.
    fw::Node* cup = Root().CreateChild("cup");
    fw::PolygonCollider2DDef def;
    def.points = {{-2, 0},      {2, 0},        {2, 3},     {1.5f, 3},
                  {1.5f, 0.5f}, {-1.5f, 0.5f}, {-1.5f, 3}, {-2, 3}};
    auto* poly = cup->AddComponent<fw::PolygonCollider2D>(def);
    EXPECT_EQ(poly->Pieces().size(), 3u);
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 4.f}, 0.4f);
    StepFor(m_World, 2.f);
    // The cup's inner floor is at 0.5 and the ball's radius is 0.4, so it rests at 0.9. Were the
    // hollow filled in, the ball would stop at the rim, at 3.4.
    EXPECT_NEAR(ball->WorldPosition().y, 0.9f, 0.03f);
    EXPECT_NEAR(ball->WorldPosition().x, 0.f, 0.05f);
    // The point test follows the outline, not the pieces' hull.
    EXPECT_TRUE(poly->OverlapPoint({1.75f, 2.f}));
    EXPECT_FALSE(poly->OverlapPoint({0.f, 2.f}));
    EXPECT_EQ(m_World.OverlapPoint({0.f, 2.f}).size(), 0u);
    // A refused outline must leave the collider as it was, which the count of 8 points confirms.
    EXPECT_THROW(poly->SetPoints({{0, 0}, {1, 0}}), std::invalid_argument);
    EXPECT_EQ(poly->Points().size(), 8u);  // unchanged
}

TEST(ColliderGeometry, OverlapPointNeedsNoWorldAndFollowsTheNode) {
    ASSERT_EQ(fw::PhysicsWorld::Current(), nullptr);
    fw::Node n("free");
    n.SetLocalPosition({10.f, 0.f, 0.f});
    n.SetLocalScale(2.f);
    n.SetLocalRotation(90.f);
    fw::BoxCollider2DDef bd;
    bd.size = {2.f, 1.f};
    auto* box = n.AddComponent<fw::BoxCollider2D>(bd);
    // Turned 90 degrees and doubled: 2 wide, 4 tall around (10, 0).
    EXPECT_TRUE(box->OverlapPoint({10.9f, 1.9f}));
    EXPECT_FALSE(box->OverlapPoint({11.1f, 0.f}));
    fw::CircleCollider2DDef cd;
    cd.radius = 1.f;
    // The offset (1, 0) turns to (0, 1) and doubles to (0, 2), and the radius doubles as well: a
    // circle of radius 2 around (10, 2), covering y 0 to 4 at x 10.
    cd.offset = {1.f, 0.f};
    auto* circle = n.AddComponent<fw::CircleCollider2D>(cd);
    EXPECT_TRUE(circle->OverlapPoint({10.f, 3.9f}));  // offset turned to +y and scaled
    EXPECT_FALSE(circle->OverlapPoint({10.f, -0.1f}));
}

}  // namespace
