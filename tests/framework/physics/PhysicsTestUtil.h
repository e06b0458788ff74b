/*
 * Builds small physics scenes for tests and writes down what happens in them. The Make helpers
 * hang a node with a collider, and for balls a rigidbody, under a given parent. A Recorder added
 * to such a node turns contact callbacks into strings in the test's own vector, while StepFor
 * drives the world through whole fixed steps.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/physics/BoxCollider2D.h"
#include "framework/physics/CircleCollider2D.h"
#include "framework/physics/ContactListener.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/physics/Rigidbody2D.h"
#include "framework/scene/Node.h"

namespace physicstest {

// The reference can outlast its collider, so a placeholder name is returned when the collider or
// its node can no longer be reached.
inline std::string NameOf(const fw::ColliderRef& ref) {
    fw::Collider2D* c = ref.Get();
    return c && c->GetNode() ? c->GetNode()->Name() : std::string("<gone>");
}

// Logs every callback as "<own node> <kind> <other node>" and can run a hook on each.
class Recorder : public fw::Component, public fw::ContactListener {
public:
    explicit Recorder(std::vector<std::string>* log, std::uint8_t events = fw::kAllContactEvents)
        : fw::ContactListener(events), m_Log(log) {}
    std::function<void(const std::string& kind, fw::ColliderRef other)> hook;

    void OnCollisionEnter2D(const fw::Collision2D& c) override { Add("enter", c.colliderRef); }
    void OnCollisionStay2D(const fw::Collision2D& c) override { Add("stay", c.colliderRef); }
    void OnCollisionExit2D(const fw::Collision2D& c) override { Add("exit", c.colliderRef); }
    void OnTriggerEnter2D(fw::ColliderRef o) override { Add("tenter", o); }
    void OnTriggerStay2D(fw::ColliderRef o) override { Add("tstay", o); }
    void OnTriggerExit2D(fw::ColliderRef o) override { Add("texit", o); }

private:
    // Logs before running the hook, so a hook finds its own event already at the end of the log. A
    // null log is allowed and leaves just the hook.
    void Add(const std::string& kind, fw::ColliderRef other) {
        if (m_Log) {
            m_Log->push_back(GetNode()->Name() + " " + kind + " " + NameOf(other));
        }
        if (hook) {
            hook(kind, other);
        }
    }
    std::vector<std::string>* m_Log;
};

// A dynamic ball (or any body type) at a world position.
inline fw::Node* MakeBall(fw::Node& parent, const std::string& name, fw::Vec2 pos, float radius,
                          int layer = 0, fw::BodyType2D type = fw::BodyType2D::Dynamic) {
    fw::Node* n = parent.CreateChild(name);
    n->SetLayer(layer);
    // Placed before the components are added, so the body and its shape start out at pos.
    n->SetWorldPosition({pos.x, pos.y, 0.f});
    fw::Rigidbody2DDef rb;
    rb.type = type;
    n->AddComponent<fw::Rigidbody2D>(rb);
    fw::CircleCollider2DDef cd;
    cd.radius = radius;
    n->AddComponent<fw::CircleCollider2D>(cd);
    return n;
}

// A static box (no rigidbody) centred at pos.
inline fw::Node* MakeBox(fw::Node& parent, const std::string& name, fw::Vec2 pos, fw::Vec2 size,
                         int layer = 0, bool trigger = false) {
    fw::Node* n = parent.CreateChild(name);
    n->SetLayer(layer);
    n->SetWorldPosition({pos.x, pos.y, 0.f});
    fw::BoxCollider2DDef bd;
    bd.size = size;
    bd.isTrigger = trigger;
    n->AddComponent<fw::BoxCollider2D>(bd);
    return n;
}

// Rounds to the nearest whole number of steps: with a step of 1/60 s, 0.25 s gives 15.5, cut to
// 15. Without the added half, a quotient just under 15 would lose a step.
inline void StepFor(fw::PhysicsWorld& world, float seconds) {
    int steps = static_cast<int>(seconds / world.FixedStep() + 0.5f);
    for (int i = 0; i < steps; ++i) {
        world.Step(world.FixedStep());
    }
}

}  // namespace physicstest
