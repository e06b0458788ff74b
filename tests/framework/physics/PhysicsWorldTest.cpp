/*
 * Checks that the physics world and the node tree keep each other in step, using real simulated
 * falls, pushes and rests. Data runs both ways: a step first brings bodies to where the game has
 * put their nodes, then simulates and writes the moved bodies back to the nodes. Many tests let a
 * scene settle, change one thing and step again, so the order of change and step is part of what
 * they check. The last fixture lets an App's frames drive the world instead of stepping it by
 * hand.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "framework/app/App.h"
#include "support/TempDir.h"

namespace {

using namespace physicstest;

// The world is declared after the scene and is therefore destroyed before it. Tests don't hand the
// world to the nodes they build; components added under the scene reach it by themselves.
class PhysicsWorldTest : public ::testing::Test {
protected:
    fw::Scene m_Scene;
    fw::PhysicsWorld m_World;
    fw::Node& Root() { return m_Scene.Root(); }
};

TEST_F(PhysicsWorldTest, FallingBallLandsOnStaticBoxAndTheNodeFollows) {
    MakeBox(Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 5.f}, 0.5f);
    StepFor(m_World, 0.5f);
    // Free fall covers roughly 1.2 to 1.3 units in half a second, so the ball should be near 3.7
    // and still well above the ground.
    EXPECT_LT(ball->WorldPosition().y, 4.f);  // falling
    StepFor(m_World, 2.5f);
    auto* rb = ball->GetComponent<fw::Rigidbody2D>();
    EXPECT_NEAR(ball->WorldPosition().y, 1.f, 0.02f);  // box top 0.5 + radius 0.5
    EXPECT_NEAR(rb->Velocity().Length(), 0.f, 0.01f);
    EXPECT_FLOAT_EQ(rb->Position().y, ball->WorldPosition().y);
}

TEST_F(PhysicsWorldTest, BodiesUnderATransformedParentWriteLocalCoordinates) {
    fw::Node* board = Root().CreateChild("board");
    // The board is moved, turned and given a z of its own, so a world position written straight
    // into the ball's local coordinates would show up as a wrong place.
    board->SetLocalPosition({3.f, 2.f, 5.f});
    board->SetLocalRotation(90.f);
    fw::Node* ball = MakeBall(*board, "ball", {3.f, 4.f}, 0.5f);
    // Gives the node a z that physics has no notion of, keeping x and y, so the check below can
    // tell whether the write-back leaves z alone.
    ball->SetLocalPosition({ball->LocalPosition().x, ball->LocalPosition().y, 1.f});
    StepFor(m_World, 0.25f);
    // The board is turned, but gravity is world-down: the ball falls in world y.
    EXPECT_NEAR(ball->WorldPosition().x, 3.f, 1e-3f);
    EXPECT_LT(ball->WorldPosition().y, 3.9f);
    EXPECT_FLOAT_EQ(ball->LocalPosition().z, 1.f);  // z is the node's own business
    auto* rb = ball->GetComponent<fw::Rigidbody2D>();
    EXPECT_NEAR(rb->Position().y, ball->WorldPosition().y, 1e-4f);
}

TEST_F(PhysicsWorldTest, GameMovesOfNodeOrParentTeleportTheBody) {
    fw::Node* holder = Root().CreateChild("holder");
    fw::Node* ball = MakeBall(*holder, "ball", {0.f, 0.f}, 0.5f);
    auto* rb = ball->GetComponent<fw::Rigidbody2D>();
    // Without gravity the ball stays exactly where it is put, so the positions below can be
    // compared tightly.
    rb->SetGravityScale(0.f);
    m_World.Step(m_World.FixedStep());
    ball->SetWorldPosition({4.f, 1.f, 0.f});
    m_World.Step(m_World.FixedStep());
    EXPECT_NEAR(rb->Position().x, 4.f, 1e-5f);
    EXPECT_NEAR(rb->Position().y, 1.f, 1e-5f);
    // Moves just the parent. The ball's local position stays, so its world x goes from 4 to 4 - 2
    // = 2, and the body has to notice a change made above its own node.
    holder->SetLocalPosition({-2.f, 0.f, 0.f});
    m_World.Step(m_World.FixedStep());
    EXPECT_NEAR(rb->Position().x, 2.f, 1e-5f);
    EXPECT_NEAR(ball->WorldPosition().x, 2.f, 1e-5f);
    // No step follows here: SetPosition has to reach both the body and the node at once, unlike
    // the node moves above, which are picked up by the next step.
    rb->SetPosition({-1.f, -1.f});  // immediate
    EXPECT_NEAR(rb->Position().x, -1.f, 1e-5f);
    EXPECT_NEAR(ball->WorldPosition().y, -1.f, 1e-5f);
}

TEST_F(PhysicsWorldTest, SleepingBodiesFollowWhateverChangesTheirNodes) {
    // A ball sleeps on the ground under outer/holder, with a trigger on a child node "probe".
    // After one change and one step its body must stand where its node does, and the probe's
    // shape where the probe is.
    struct Setup {
        fw::Node* outer;
        fw::Node* holder;
        fw::Node* ball;
        fw::Node* probe;
        fw::Node* other;
        fw::Rigidbody2D* rb;
    };
    const struct {
        const char* what;
        std::function<void(const Setup&)> change;
    } cases[] = {
        {"node moved",
         [](const Setup& s) {
             s.ball->SetLocalPosition({2.f, 3.f, 0.f});
         }},
        {"node turned", [](const Setup& s) { s.ball->SetLocalRotation(40.f); }},
        {"parent moved",
         [](const Setup& s) {
             s.holder->SetLocalPosition({-3.f, 1.f, 0.f});
         }},
        {"grandparent turned", [](const Setup& s) { s.outer->SetLocalRotation(30.f); }},
        {"reparented", [](const Setup& s) { s.ball->SetParent(s.other, false); }},
        {"probe moved",
         [](const Setup& s) {
             s.probe->SetLocalPosition({0.f, 1.5f, 0.f});
         }},
        {"raw body moved and woken",
         [](const Setup& s) {
             // The reverse direction: here the body is changed behind the component's back and the
             // node has to follow. The body is also woken, so the step treats it as a moving one.
             s.rb->Body()->SetTransform(b2Vec2(1.f, 4.f), 0.f);
             s.rb->Body()->SetAwake(true);
         }},
    };
    // Each case gets a fresh scene and world, so a change made by one case can't disturb the ball
    // of the next.
    for (const auto& c : cases) {
        fw::Scene scene;
        fw::PhysicsWorld world;
        MakeBox(scene.Root(), "ground", {0.f, 0.f}, {20.f, 1.f});
        Setup s;
        s.outer = scene.Root().CreateChild("outer");
        s.holder = s.outer->CreateChild("holder");
        s.other = scene.Root().CreateChild("other");
        s.other->SetLocalPosition({1.f, 2.f, 0.f});
        // The box top is at 0.5 and the radius is 0.5, so the ball starts at its resting height
        // and can fall asleep within the three seconds below.
        s.ball = MakeBall(*s.holder, "ball", {0.f, 1.f}, 0.5f);
        s.probe = s.ball->CreateChild("probe");
        fw::CircleCollider2DDef probe;
        probe.radius = 0.1f;
        probe.isTrigger = true;
        s.probe->AddComponent<fw::CircleCollider2D>(probe);
        s.rb = s.ball->GetComponent<fw::Rigidbody2D>();
        StepFor(world, 3.f);
        // The case is about sleeping bodies: if the ball were still awake, the ordinary handling
        // of moving bodies could hide a missed change.
        ASSERT_FALSE(s.rb->IsAwake()) << c.what;
        c.change(s);
        world.Step(world.FixedStep());
        const fw::Vec3 node = s.ball->WorldPosition();
        EXPECT_NEAR(s.rb->Position().x, node.x, 1e-4f) << c.what;
        EXPECT_NEAR(s.rb->Position().y, node.y, 1e-4f) << c.what;
        // Angles are compared modulo a full turn: remainder maps the difference into -180 to 180,
        // so 359.999 against 0 counts as 0.001 apart.
        EXPECT_NEAR(std::remainder(s.rb->Rotation() - s.ball->WorldRotation(), 360.f), 0.f, 1e-3f)
            << c.what;
        const fw::Vec3 at = s.probe->WorldPosition();
        // Asks the world rather than the component, since what matters is where the probe's shape
        // stands in Box2D. The ball's own collider may be among the hits too, so the probe is
        // searched for in the list.
        const std::vector<fw::Collider2D*> hits = world.OverlapPoint({at.x, at.y});
        EXPECT_NE(std::find(hits.begin(), hits.end(), s.probe->GetComponent<fw::Collider2D>()),
                  hits.end())
            << c.what;
    }
}

TEST_F(PhysicsWorldTest, ASleepingBodyFollowsTheParentItWasMovedUnderWhileOtherNodesChange) {
    MakeBox(Root(), "ground", {0.f, 0.f}, {20.f, 1.f});
    fw::Node* first = Root().CreateChild("first");
    fw::Node* second = Root().CreateChild("second");
    fw::Node* button = Root().CreateChild("button");  // changes every step, like a tweened button
    fw::Node* ball = MakeBall(*first, "ball", {0.f, 1.f}, 0.5f);
    auto* rb = ball->GetComponent<fw::Rigidbody2D>();
    auto step = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // Keeps an unrelated node changing in each step, so the world has node changes to deal
            // with while the ball sleeps and can't pass merely because the scene is still.
            button->SetLocalRotation(button->LocalRotation() + 1.f);
            m_World.Step(m_World.FixedStep());
        }
    };
    step(180);
    ASSERT_FALSE(rb->IsAwake());
    // Both parents stand at the origin, so the change of parent leaves the ball where it is. What
    // changes is which parent's later moves concern it.
    ball->SetParent(second, true);
    step(60);
    ASSERT_FALSE(rb->IsAwake());
    first->SetLocalPosition({-4.f, 0.f, 0.f});  // no longer the ball's parent
    step(1);
    EXPECT_NEAR(rb->Position().x, 0.f, 1e-4f);
    second->SetLocalPosition({4.f, 0.f, 0.f});
    step(1);
    EXPECT_NEAR(rb->Position().x, ball->WorldPosition().x, 1e-4f);
    // The literal value matters: comparing body and node with each other would also pass if
    // neither had moved with the new parent.
    EXPECT_NEAR(rb->Position().x, 4.f, 1e-4f);
}

TEST_F(PhysicsWorldTest, ABodyUnderAMovingBodyKeepsFollowingItsNode) {
    // The world's own write of the cart's node moves the rider's node: the rider's body must
    // follow it in the next step, every step.
    fw::Node* cart = MakeBall(Root(), "cart", {0.f, 10.f}, 0.5f);
    fw::Node* rider = MakeBall(*cart, "rider", {0.f, 12.f}, 0.3f, 1, fw::BodyType2D::Kinematic);
    // Cart and rider are on different layers that ignore each other, so the rider moves because of
    // the node tree and not through contact.
    m_World.Layers().SetCollision(0, 1, false);
    auto* riderBody = rider->GetComponent<fw::Rigidbody2D>();
    fw::Vec3 before = rider->WorldPosition();
    for (int i = 0; i < 30; ++i) {
        // Read before the step, because the rider's body lags its node by one step: the step
        // brings the body to this position, then moves the cart's node, which carries the rider's
        // node further down.
        before = rider->WorldPosition();
        m_World.Step(m_World.FixedStep());
        EXPECT_NEAR(riderBody->Position().y, before.y, 1e-4f) << i;
    }
    // The cart falls about 1.27 units in 30 steps of 1/60 s, which takes the rider from 12 to
    // about 10.7.
    EXPECT_LT(rider->WorldPosition().y, 11.f);  // carried down by the falling cart
}

TEST_F(PhysicsWorldTest, KinematicMovePositionSweepsThereAndPushes) {
    fw::Node* pusher = MakeBall(Root(), "pusher", {0.f, 0.f}, 0.5f, 0, fw::BodyType2D::Kinematic);
    fw::Node* ball = MakeBall(Root(), "ball", {1.2f, 0.f}, 0.5f);
    // There is no floor, so with gravity on the ball would drop out of the pusher's path.
    ball->GetComponent<fw::Rigidbody2D>()->SetGravityScale(0.f);
    auto* kin = pusher->GetComponent<fw::Rigidbody2D>();
    for (int i = 1; i <= 10; ++i) {
        // The gap between the two circles is 1.2 - 0.5 - 0.5 = 0.2, so the pusher touches the ball
        // at about the second move and pushes it during the rest. Each target must be reached
        // exactly within one step.
        kin->MovePosition({0.1f * static_cast<float>(i), 0.f});
        m_World.Step(m_World.FixedStep());
        EXPECT_NEAR(pusher->WorldPosition().x, 0.1f * static_cast<float>(i), 1e-5f);
    }
    EXPECT_NEAR(kin->Velocity().x, 0.f, 1e-6f);  // restored after each move
    EXPECT_GT(ball->WorldPosition().x, 1.25f);   // was pushed along
}

TEST_F(PhysicsWorldTest, MassIsKeptWhateverTheShapeOrScale) {
    struct Case {
        float radius;
        float scale;
        float mass;
    };
    // The cases vary radius, scale and mass apart from each other. The last has scale 0, where the
    // shape has no area to work a mass out from, and the set mass must still hold.
    for (Case c : {Case{0.5f, 1.f, 1.f}, Case{0.25f, 1.f, 3.f}, Case{1.f, 0.2f, 0.5f},
                   Case{0.5f, 0.f, 2.f}}) {
        fw::Node* n = MakeBall(Root(), "ball", {0.f, 0.f}, c.radius);
        n->SetLocalScale(c.scale);
        auto* rb = n->GetComponent<fw::Rigidbody2D>();
        rb->SetMass(c.mass);
        m_World.Step(m_World.FixedStep());
        EXPECT_NEAR(rb->Body()->GetMass(), c.mass, 1e-4f) << c.radius << " " << c.scale;
        // Rescales a live body, which changes its shape: the mass must not grow with the area, for
        // example when the third case goes from 0.2 to 1.2.
        n->SetLocalScale(c.scale + 1.f);
        m_World.Step(m_World.FixedStep());
        EXPECT_NEAR(rb->Body()->GetMass(), c.mass, 1e-4f);
        n->Destroy();
        // Clears the ball away before the next one is made at the same point, where the two would
        // overlap.
        m_Scene.FlushDestroyed();
    }
}

TEST_F(PhysicsWorldTest, BodySettingsReachBox2D) {
    fw::Node* n = Root().CreateChild("n");
    fw::Rigidbody2DDef d;
    d.gravityScale = 0.f;
    d.linearDrag = 2.5f;
    d.fixedRotation = true;
    d.bullet = true;
    auto* rb = n->AddComponent<fw::Rigidbody2D>(d);
    n->AddComponent<fw::CircleCollider2D>();
    // The same body pointer is used to the end: first to see the values given in the definition,
    // then to see that the setters, including the change of type, act on this live body.
    b2Body* b = rb->Body();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetGravityScale(), 0.f);
    EXPECT_EQ(b->GetLinearDamping(), 2.5f);
    EXPECT_TRUE(b->IsFixedRotation());
    EXPECT_TRUE(b->IsBullet());
    rb->SetGravityScale(1.f);
    // Set while the body is still dynamic, so the later check also shows that the velocity
    // survives the switch to kinematic.
    rb->SetVelocity({0.f, 3.f});
    rb->SetAngularDrag(1.f);
    rb->SetBodyType(fw::BodyType2D::Kinematic);
    EXPECT_EQ(b->GetGravityScale(), 1.f);
    EXPECT_EQ(b->GetLinearVelocity().y, 3.f);
    EXPECT_EQ(b->GetAngularDamping(), 1.f);
    EXPECT_EQ(b->GetType(), b2_kinematicBody);
}

TEST_F(PhysicsWorldTest, ScaleAnimationResizesTheShapeWithoutEndingTheContact) {
    std::vector<std::string> log;
    MakeBox(Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 1.f}, 0.5f);
    ball->AddComponent<Recorder>(&log);
    StepFor(m_World, 1.f);
    for (int i = 1; i <= 20; ++i) {
        // Growing in steps of 5% keeps the ball touching the ground throughout. The contact must
        // live through the twenty resizes, so the log may hold one enter and no exit.
        ball->SetLocalScale(1.f + 0.05f * static_cast<float>(i));  // grows to 2x
        m_World.Step(m_World.FixedStep());
    }
    StepFor(m_World, 1.f);
    auto* circle = ball->GetComponent<fw::Rigidbody2D>()->Body()->GetFixtureList()->GetShape();
    EXPECT_FLOAT_EQ(circle->m_radius, 1.f);
    // Ground top 0.5 plus the new radius of 1 gives 1.5.
    EXPECT_NEAR(ball->WorldPosition().y, 1.5f, 0.03f);  // now rests one radius higher
    EXPECT_EQ(std::count(log.begin(), log.end(), "ball enter ground"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ball exit ground"), 0);
}

TEST_F(PhysicsWorldTest, CollisionMatrixDecidesWhatAFallingBallHits) {
    fw::PhysicsLayers& layers = m_World.Layers();
    int ground = layers.Register("Ground");
    int hammer = layers.Register("HummerSelect");
    EXPECT_EQ(layers.NameToLayer("Default"), 0);
    EXPECT_EQ(layers.NameToLayer("Ground"), ground);
    EXPECT_EQ(layers.Register("Ground"), ground);
    EXPECT_EQ(layers.NameToLayer("Nope"), -1);
    // Set with the hammer layer first and read back below with the order swapped: one call covers
    // both directions.
    layers.SetCollision(hammer, 0, false);
    layers.SetCollision(hammer, ground, false);
    EXPECT_FALSE(layers.GetCollision(0, hammer));

    struct Case {
        int ballLayer;
        int floorLayer;
        bool lands;
    };
    float x = -20.f;
    for (Case c : {Case{0, ground, true}, Case{ground, ground, true}, Case{hammer, ground, false},
                   Case{0, hammer, false}}) {
        MakeBox(Root(), "floor", {x, 0.f}, {2.f, 1.f}, c.floorLayer);
        fw::Node* ball = MakeBall(Root(), "ball", {x, 2.f}, 0.4f, c.ballLayer);
        StepFor(m_World, 1.5f);
        // A ball that lands rests at 0.5 + 0.4 = 0.9, while one that passes through is many units
        // below the floor after 1.5 s, so 0.5 separates the two clearly.
        EXPECT_EQ(ball->WorldPosition().y > 0.5f, c.lands) << c.ballLayer << " on " << c.floorLayer;
        // Floors are 2 wide and 10 apart, because earlier floors and balls stay in the world while
        // later cases run.
        x += 10.f;
    }
}

TEST_F(PhysicsWorldTest, LayerChangedAtRunTimeTakesEffect) {
    int ground = m_World.Layers().Register("Ground");
    m_World.Layers().SetCollision(0, ground, false);
    MakeBox(Root(), "floor", {0.f, 0.f}, {4.f, 2.f}, ground);
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 2.f}, 0.4f, 0);
    m_World.Step(m_World.FixedStep());  // the matrix change is applied
    ball->SetLayer(ground);             // detected before the next step
    StepFor(m_World, 1.f);
    // The floor is 2 high, so its top is at 1 and the ball rests at 1.4. Had the layer change been
    // missed, the ball would have fallen through.
    EXPECT_NEAR(ball->WorldPosition().y, 1.4f, 0.02f);
    // A matrix change applies to fixtures that already exist.
    fw::Node* sinker = MakeBall(Root(), "sinker", {0.f, 3.f}, 0.4f, ground);
    // Switched off after the sinker's fixture was made. The sinker must now pass both the ball
    // resting below it and the floor, which are on the same layer.
    m_World.Layers().SetCollision(ground, ground, false);
    StepFor(m_World, 1.5f);
    EXPECT_LT(sinker->WorldPosition().y, 0.f);
}

TEST_F(PhysicsWorldTest, GravityChangeWakesARestingBall) {
    MakeBox(Root(), "ground", {0.f, 0.f}, {40.f, 1.f});
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 1.f}, 0.5f);
    auto* rb = ball->GetComponent<fw::Rigidbody2D>();
    StepFor(m_World, 2.f);
    ASSERT_FALSE(rb->IsAwake());  // settled and asleep
    EXPECT_EQ(m_World.Gravity(), fw::Vec2(0.f, -9.81f));
    // A sleeping body isn't simulated, so the new sideways pull could not move the ball unless the
    // change of gravity also woke it.
    m_World.SetGravity({9.f, -9.81f});
    EXPECT_EQ(m_World.Gravity(), fw::Vec2(9.f, -9.81f));
    StepFor(m_World, 0.5f);
    EXPECT_GT(ball->WorldPosition().x, 0.3f);
}

TEST_F(PhysicsWorldTest, InactiveNodeLeavesTheSimulationAndComesBackWhereItNowIs) {
    std::vector<std::string> log;
    fw::Node* ground = MakeBox(Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
    ground->AddComponent<Recorder>(&log);
    fw::Node* ball = MakeBall(Root(), "ball", {0.f, 1.f}, 0.5f);
    ball->AddComponent<Recorder>(&log);
    StepFor(m_World, 0.5f);
    ball->SetActive(false);
    EXPECT_FALSE(ball->GetComponent<fw::Rigidbody2D>()->Body()->IsEnabled());
    // Cleared after the ball is switched off, so the exit seen below is one delivered by a later
    // step.
    log.clear();
    StepFor(m_World, 0.5f);
    // The list holds one entry: the ground hears the exit, while the recorder on the inactive ball
    // stays silent.
    EXPECT_EQ(log, (std::vector<std::string>{"ground exit ball"}));
    // Moved while out of the simulation. On return the body must already stand at the new place,
    // before a step has run.
    ball->SetWorldPosition({2.f, 3.f, 0.f});
    ball->SetActive(true);
    EXPECT_NEAR(ball->GetComponent<fw::Rigidbody2D>()->Position().x, 2.f, 1e-5f);
    StepFor(m_World, 2.f);
    EXPECT_NEAR(ball->WorldPosition().y, 1.f, 0.02f);
}

TEST_F(PhysicsWorldTest, ColliderOnAChildNodeJoinsTheParentsBody) {
    int hammer = m_World.Layers().Register("HummerSelect");
    m_World.Layers().SetCollision(hammer, 0, false);
    fw::Node* fruit = MakeBall(Root(), "fruit", {0.f, 0.f}, 0.5f);
    fruit->GetComponent<fw::Rigidbody2D>()->SetGravityScale(0.f);
    fw::Node* target = fruit->CreateChild("target");
    target->SetLayer(hammer);
    target->SetLocalPosition({1.f, 0.f, 0.f});
    fw::CircleCollider2DDef cd;
    cd.radius = 0.25f;
    cd.isTrigger = true;
    auto* tc = target->AddComponent<fw::CircleCollider2D>(cd);
    EXPECT_EQ(tc->AttachedRigidbody(), fruit->GetComponent<fw::Rigidbody2D>());
    EXPECT_EQ(fruit->GetComponent<fw::Rigidbody2D>()->Body()->GetMass(), 1.f);  // solid only
    fruit->SetWorldPosition({5.f, 0.f, 0.f});
    fruit->SetLocalRotation(90.f);
    m_World.Step(m_World.FixedStep());
    // The target's offset (1, 0) turned by 90 degrees is (0, 1), and with the fruit at (5, 0) that
    // gives (5, 1). The mask keeps the fruit's own collider out of the result.
    auto hits = m_World.OverlapPoint({5.f, 1.f}, 1u << hammer);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], tc);
    // Moving the child within its body updates the fixture.
    target->SetLocalPosition({2.f, 0.f, 0.f});
    // No step has run since the move, so the query itself has to take up the pending change. The
    // target's radius is 0.25, so its old place at (5, 1) couldn't produce this hit.
    EXPECT_EQ(m_World.OverlapPoint({5.f, 2.f}, 1u << hammer).size(), 1u);
}

TEST_F(PhysicsWorldTest, RigidbodyAddedLaterTakesOverAStaticCollider) {
    fw::Node* n = Root().CreateChild("n");
    n->SetWorldPosition({0.f, 5.f, 0.f});
    auto* c = n->AddComponent<fw::CircleCollider2D>();
    EXPECT_EQ(c->AttachedRigidbody(), nullptr);
    auto* rb = n->AddComponent<fw::Rigidbody2D>();
    EXPECT_EQ(c->AttachedRigidbody(), rb);
    StepFor(m_World, 0.5f);
    EXPECT_LT(n->WorldPosition().y, 4.f);
    // The collider outlives the rigidbody and falls back to having none, so the node must stop
    // where it is; the height is compared exactly.
    n->RemoveComponent(rb);
    EXPECT_EQ(c->AttachedRigidbody(), nullptr);  // static again
    float y = n->WorldPosition().y;
    StepFor(m_World, 0.5f);
    EXPECT_EQ(n->WorldPosition().y, y);
}

TEST_F(PhysicsWorldTest, RemovingTheBallBelowWakesTheOneOnTop) {
    MakeBox(Root(), "ground", {0.f, 0.f}, {10.f, 1.f});
    fw::Node* lower = MakeBall(Root(), "lower", {0.f, 1.f}, 0.5f);
    fw::Node* upper = MakeBall(Root(), "upper", {0.f, 2.f}, 0.5f);
    // The balls are stacked point on point. Fixed rotation keeps them from rolling off each other
    // before they fall asleep.
    lower->GetComponent<fw::Rigidbody2D>()->SetFixedRotation(true);
    upper->GetComponent<fw::Rigidbody2D>()->SetFixedRotation(true);
    StepFor(m_World, 3.f);
    ASSERT_FALSE(upper->GetComponent<fw::Rigidbody2D>()->IsAwake());
    lower->Destroy();
    // The lower ball is taken out here. The sleeping upper ball must be woken by the loss of its
    // support, or it would hang at 2 instead of settling at 1.
    m_Scene.FlushDestroyed();
    StepFor(m_World, 1.f);
    EXPECT_NEAR(upper->WorldPosition().y, 1.f, 0.02f);
}

// Supplies options for a headless App whose data and asset folders lie in a temporary directory.
// The directory belongs to the fixture, so it outlives an App made inside a test.
class PhysicsAppTest : public ::testing::Test {
protected:
    fw::AppOptions Headless() {
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_Dir.Path().string();
        o.assetDir = m_Dir.Path().string();
        o.windowWidth = 90;
        o.windowHeight = 160;
        o.seed = 1;
        return o;
    }
    fwtest::TempDir m_Dir;
};

TEST_F(PhysicsAppTest, StepsFollowGameTimeSoTimeScaleZeroFreezesTheWorld) {
    fw::App app(Headless());
    app.Init();
    fw::Scene scene;
    fw::PhysicsWorld world;
    // From here on, running frames steps the world; the test itself doesn't call Step.
    world.Attach(app);
    fw::Node* ball = MakeBall(scene.Root(), "ball", {0.f, 10.f}, 0.5f);
    app.RunFrames(30);
    EXPECT_EQ(world.StepCount(), 30);
    app.SetTimeScale(0.f);
    float y = ball->WorldPosition().y;
    app.RunFrames(60);
    EXPECT_EQ(world.StepCount(), 30);
    EXPECT_EQ(ball->WorldPosition().y, y);
    app.SetTimeScale(0.5f);
    app.RunFrames(60);
    EXPECT_EQ(world.StepCount(), 60);  // one step every other frame
    app.SetTimeScale(2.f);
    app.RunFrames(10);
    // At double speed ten frames hold twenty steps, so the count goes from 60 to 80.
    EXPECT_EQ(world.StepCount(), 80);
    EXPECT_LT(ball->WorldPosition().y, y);
    // Detached while the App is still alive. The frames that follow must leave the step count
    // alone.
    world.Detach();
    app.RunFrames(5);
    EXPECT_EQ(world.StepCount(), 80);
}

}  // namespace
