/*
 * Rebuilds the bodies and fixtures of one b2World in a second, privately owned world, which can
 * then be stepped without touching the source. The constructor does all the copying and keeps no
 * reference to the source afterwards. Contacts and joints are not carried over: Box2D finds the
 * contacts again during the first Step, so TouchingPairs is 0 until then. The counting methods
 * walk Box2D's own linked lists on each call and cache nothing.
 */
#include "RawWorldCopy.h"

#include <box2d/box2d.h>

#include <vector>

namespace fruviabench {

RawWorldCopy::RawWorldCopy(const b2World& from)
    : m_World(std::make_unique<b2World>(from.GetGravity())) {
    // Set while the world is still empty, because turning sleeping off wakes every body already in
    // it.
    m_World->SetAllowSleeping(from.GetAllowSleeping());
    m_World->SetWarmStarting(from.GetWarmStarting());
    m_World->SetContinuousPhysics(from.GetContinuousPhysics());
    m_World->SetSubStepping(from.GetSubStepping());

    // Box2D keeps bodies and fixtures newest first; copying oldest first keeps the same order.
    std::vector<const b2Body*> bodies;
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
        bodies.push_back(b);
    }
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) {
        const b2Body& src = **it;
        b2BodyDef bd;
        bd.type = src.GetType();
        bd.position = src.GetPosition();
        bd.angle = src.GetAngle();
        bd.linearVelocity = src.GetLinearVelocity();
        bd.angularVelocity = src.GetAngularVelocity();
        bd.linearDamping = src.GetLinearDamping();
        bd.angularDamping = src.GetAngularDamping();
        bd.allowSleep = src.IsSleepingAllowed();
        bd.awake = src.IsAwake();
        bd.fixedRotation = src.IsFixedRotation();
        bd.bullet = src.IsBullet();
        bd.enabled = src.IsEnabled();
        bd.gravityScale = src.GetGravityScale();
        b2Body* dst = m_World->CreateBody(&bd);

        std::vector<const b2Fixture*> fixtures;
        for (const b2Fixture* f = src.GetFixtureList(); f; f = f->GetNext()) {
            fixtures.push_back(f);
        }
        for (auto ft = fixtures.rbegin(); ft != fixtures.rend(); ++ft) {
            const b2Fixture& f = **ft;
            b2FixtureDef fd;
            fd.shape = f.GetShape();  // cloned by CreateFixture
            fd.friction = f.GetFriction();
            fd.restitution = f.GetRestitution();
            fd.restitutionThreshold = f.GetRestitutionThreshold();
            fd.density = f.GetDensity();
            fd.isSensor = f.IsSensor();
            fd.filter = f.GetFilterData();
            dst->CreateFixture(&fd);
        }
        // CreateFixture derives the mass from the fixture densities, so the source's mass, centre
        // and inertia are written last; otherwise a mass set directly on the source body would be
        // lost.
        if (bd.type == b2_dynamicBody) {
            b2MassData md;
            src.GetMassData(&md);
            dst->SetMassData(&md);
        }
        // SetMassData and CreateFixture may wake the body; keep the source's state.
        dst->SetAwake(src.IsAwake());
    }
}

RawWorldCopy::~RawWorldCopy() = default;

void RawWorldCopy::Step() {
    m_World->Step(kStep, kVelocityIterations, kPositionIterations);
}

int RawWorldCopy::BodyCount() const {
    return m_World->GetBodyCount();
}

int RawWorldCopy::FixtureCount() const {
    int n = 0;
    for (const b2Body* b = m_World->GetBodyList(); b; b = b->GetNext()) {
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            ++n;
        }
    }
    return n;
}

// The contact list also holds pairs whose bounding boxes merely overlap; those add 0. Overlapping
// sensor pairs do count.
int RawWorldCopy::TouchingPairs() const {
    int n = 0;
    for (const b2Contact* c = m_World->GetContactList(); c; c = c->GetNext()) {
        n += c->IsTouching() ? 1 : 0;
    }
    return n;
}

// Static and disabled bodies can still carry the awake flag although the solver does not move
// them, so both are left out.
int RawWorldCopy::AwakeBodies() const {
    int n = 0;
    for (const b2Body* b = m_World->GetBodyList(); b; b = b->GetNext()) {
        n += b->GetType() == b2_dynamicBody && b->IsEnabled() && b->IsAwake() ? 1 : 0;
    }
    return n;
}

}  // namespace fruviabench
