#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GameBoard.h"
#include "framework/physics/BoxCollider2D.h"
#include "framework/physics/CircleCollider2D.h"
#include "framework/physics/ContactListener.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/physics/Rigidbody2D.h"
#include "framework/scene/Node.h"

// The physics step of a settled pile of circles in a 10-unit-wide container, through the
// framework's wrapper (nodes, rigidbodies, colliders, a listener per ball, as board fruits
// have) and through Box2D alone with the same bodies and fixtures. The wrapper's overhead is
// the ratio of the two. "Asleep" is the pile at rest (Box2D lets it sleep); "Awake" keeps every
// body awake, as while fruits keep dropping onto the pile (every touching pair then gets its
// Stay callbacks each step).

namespace {

constexpr float kStep = 1.f / 60.f;
constexpr int kSettleSteps = 900;  // 15 s

struct Ball {
    float x, y, radius;
};

// Deterministic layout: rows above the floor, radii 0.3..0.55.
std::vector<Ball> Layout(int n) {
    std::vector<Ball> balls;
    std::uint32_t seed = 2024;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < n; ++i) {
        balls.push_back({-3.75f + 1.5f * static_cast<float>(i % 6) + 0.1f * (rnd() - 0.5f),
                         -6.f + 1.2f * static_cast<float>(i / 6), 0.3f + 0.25f * rnd()});
    }
    return balls;
}

struct WallDef {
    float x, y, w, h;
};
const WallDef kWalls[] = {
    {0.f, -8.25f, 10.5f, 0.5f}, {-5.f, 20.f, 0.5f, 56.f}, {5.f, 20.f, 0.5f, 56.f}};

// Box2D alone: one body per ball with the main circle and a sensor circle that collides with
// nothing (the hammer target a board fruit carries).
struct RawPile {
    std::unique_ptr<b2World> world;
    RawPile(int n, bool allowSleep) {
        world = std::make_unique<b2World>(b2Vec2(0.f, -9.81f));
        world->SetAllowSleeping(allowSleep);
        for (const WallDef& w : kWalls) {
            b2BodyDef bd;
            bd.position.Set(w.x, w.y);
            b2Body* b = world->CreateBody(&bd);
            b2PolygonShape s;
            s.SetAsBox(w.w / 2, w.h / 2);
            b2FixtureDef fd;
            fd.shape = &s;
            fd.friction = 0.4f;
            b->CreateFixture(&fd);
        }
        for (const Ball& ball : Layout(n)) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position.Set(ball.x, ball.y);
            bd.linearDamping = 0.1f;
            bd.angularDamping = 0.05f;
            b2Body* b = world->CreateBody(&bd);
            b2CircleShape s;
            s.m_radius = ball.radius;
            b2FixtureDef fd;
            fd.shape = &s;
            fd.friction = 0.4f;
            fd.density = 1.f / (b2_pi * ball.radius * ball.radius);
            b->CreateFixture(&fd);
            b2FixtureDef target;
            target.shape = &s;
            target.isSensor = true;
            target.filter.categoryBits = 1u << 2;
            target.filter.maskBits = 0;
            b->CreateFixture(&target);
        }
        for (int i = 0; i < kSettleSteps; ++i) {
            world->Step(kStep, 8, 3);
        }
        for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
            touching += c->IsTouching() ? 1 : 0;
        }
    }
    int touching = 0;
};

// What a fruit listens to: counts its stays and enters.
class FruitListener : public fw::Component, public fw::ContactListener {
public:
    long calls = 0;
    void OnCollisionEnter2D(const fw::Collision2D&) override { ++calls; }
    void OnCollisionStay2D(const fw::Collision2D& c) override { calls += c.node ? 1 : 0; }
    void OnCollisionExit2D(const fw::Collision2D&) override { ++calls; }
};

struct WrappedPile {
    fw::Scene scene;
    std::unique_ptr<fw::PhysicsWorld> world;
    WrappedPile(int n, bool allowSleep, bool staysWhileAsleep) {
        fw::PhysicsWorldDef def;
        def.allowSleep = allowSleep;
        def.staysWhileAsleep = staysWhileAsleep;
        world = std::make_unique<fw::PhysicsWorld>(def);
        int ground = world->Layers().Register("Ground");
        int hammer = world->Layers().Register("HummerSelect");
        for (int l = 0; l < world->Layers().Count(); ++l) {
            world->Layers().SetCollision(hammer, l, false);
        }
        fw::Node* board = scene.Root().CreateChild("Level");
        for (const WallDef& w : kWalls) {
            fw::Node* wall = board->CreateChild("Wall");
            wall->SetLayer(ground);
            wall->SetLocalPosition({w.x, w.y, 0.f});
            fw::BoxCollider2DDef bd;
            bd.size = {w.w, w.h};
            wall->AddComponent<fw::BoxCollider2D>(bd);
        }
        fw::Node* fruits = board->CreateChild("Fruits");
        int i = 0;
        for (const Ball& ball : Layout(n)) {
            fw::Node* f = fruits->CreateChild("Fruit" + std::to_string(i++));
            f->SetTag("Fruit");
            f->SetLayer(ground);
            f->SetLocalPosition({ball.x, ball.y, 0.f});
            fw::Rigidbody2DDef rd;
            rd.linearDrag = 0.1f;
            f->AddComponent<fw::Rigidbody2D>(rd);
            fw::CircleCollider2DDef cd;
            cd.radius = ball.radius;
            f->AddComponent<fw::CircleCollider2D>(cd);
            f->AddComponent<FruitListener>();
            fw::Node* target = f->CreateChild("HummerTarget");
            target->SetLayer(hammer);
            cd.isTrigger = true;
            target->AddComponent<fw::CircleCollider2D>(cd);
        }
        for (int s = 0; s < kSettleSteps; ++s) {
            world->Step(kStep);
        }
    }
};

double AwakeBodies(const b2World& world) {
    int awake = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        awake += b->GetType() == b2_dynamicBody && b->IsAwake() ? 1 : 0;
    }
    return awake;
}

void BM_PhysicsRawStep(benchmark::State& state, bool allowSleep) {
    fruviabench::GameBoard::ReleaseShared();  // its physics world would be Current()
    RawPile pile(static_cast<int>(state.range(0)), allowSleep);
    for (auto _ : state) {
        pile.world->Step(kStep, 8, 3);
    }
    state.counters["touching"] = static_cast<double>(pile.touching);
    state.counters["awake"] = AwakeBodies(*pile.world);
}

void BM_PhysicsWrapperStep(benchmark::State& state, bool allowSleep, bool staysWhileAsleep) {
    fruviabench::GameBoard::ReleaseShared();  // its physics world would be Current()
    WrappedPile pile(static_cast<int>(state.range(0)), allowSleep, staysWhileAsleep);
    for (auto _ : state) {
        pile.world->Step(kStep);
    }
    state.counters["touching"] = static_cast<double>(pile.world->TouchingPairCount());
    state.counters["awake"] = AwakeBodies(pile.world->B2World());
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(30)->Arg(60)->Arg(120)->Arg(240);
}

BENCHMARK_CAPTURE(BM_PhysicsRawStep, Asleep, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PhysicsWrapperStep, Asleep, true, true)->Apply(Sizes);
// The same, without Stay callbacks for pairs that are all asleep (staysWhileAsleep = false).
BENCHMARK_CAPTURE(BM_PhysicsWrapperStep, AsleepNoSleepingStays, true, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PhysicsRawStep, Awake, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PhysicsWrapperStep, Awake, false, true)->Apply(Sizes);

}  // namespace
