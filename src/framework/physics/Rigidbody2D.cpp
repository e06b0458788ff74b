/*
 * Wraps a Box2D body as a node component. Settings live in m_Def, so they can be changed while
 * there is no body; when m_Entry exists, setters also pass them to the body, and the pose and
 * velocity getters read from it. Changes of type, mass or rotation lock go through
 * PhysicsWorld::RigidbodyChanged instead. This class only reads m_World and m_Entry, and the
 * enable, disable and detach hooks report to the world. Angles are degrees outside and radians in
 * Box2D.
 */
#include "framework/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include "framework/log/Log.h"
#include "framework/physics/PhysicsInternal.h"
#include "framework/physics/PhysicsWorld.h"

namespace fw {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;
using detail::ToB2;
}  // namespace

Rigidbody2D::Rigidbody2D(const Rigidbody2DDef& def) : m_Def(def) {
    // AddImpulse divides by this mass when there is no body, so zero must not be stored.
    if (m_Def.mass <= 0.f) {
        Log::Warning("Rigidbody2D: mass must be positive; using 1 kg");
        m_Def.mass = 1.f;
    }
}

Rigidbody2D::~Rigidbody2D() {
    if (m_World) {
        m_World->RigidbodyDetached(*this);
    }
}

b2Body* Rigidbody2D::Body() const {
    // Null whenever there is no entry; the other methods use this to choose between the body and
    // m_Def.
    return m_Entry ? m_Entry->body : nullptr;
}

bool Rigidbody2D::ShouldSimulate() const {
    // All conditions must hold together: the setting, the component, an active node chain and not
    // being torn down.
    return m_Def.simulated && Enabled() && GetNode() && GetNode()->ActiveInHierarchy() && !m_Dying;
}

void Rigidbody2D::SetBodyType(BodyType2D type) {
    if (m_Def.type == type) {
        return;
    }
    m_Def.type = type;
    // Without an entry the new type just waits in m_Def.
    if (m_World && m_Entry) {
        m_World->RigidbodyChanged(*this);
    }
}

void Rigidbody2D::SetGravityScale(float scale) {
    m_Def.gravityScale = scale;
    if (b2Body* b = Body()) {
        b->SetGravityScale(scale);
        // Box2D skips sleeping bodies, so without the wake a resting body would not react to the
        // new scale.
        b->SetAwake(true);
    }
}

void Rigidbody2D::SetLinearDrag(float drag) {
    // Negative drag is stored as 0, since negative damping would speed the body up.
    m_Def.linearDrag = drag < 0.f ? 0.f : drag;
    if (b2Body* b = Body()) {
        b->SetLinearDamping(m_Def.linearDrag);
    }
}

void Rigidbody2D::SetAngularDrag(float drag) {
    m_Def.angularDrag = drag < 0.f ? 0.f : drag;
    if (b2Body* b = Body()) {
        b->SetAngularDamping(m_Def.angularDrag);
    }
}

void Rigidbody2D::SetMass(float kg) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(kg > 0.f)) {
        Log::Warning("Rigidbody2D: mass must be positive; ignored");
        return;
    }
    if (kg == m_Def.mass) {
        return;
    }
    m_Def.mass = kg;
    if (m_World && m_Entry) {
        m_World->RigidbodyChanged(*this);
    }
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
    if (m_Def.fixedRotation == fixed) {
        return;
    }
    m_Def.fixedRotation = fixed;
    if (m_World && m_Entry) {
        m_World->RigidbodyChanged(*this);
    }
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (m_Def.simulated == simulated) {
        return;
    }
    m_Def.simulated = simulated;
    // m_World can be null while the body is out of the simulation, so enabling falls back to the
    // current world. The flag is stored first, so ShouldSimulate already gives the new answer when
    // the world is called.
    PhysicsWorld* world = m_World ? m_World : PhysicsWorld::Current();
    if (world && simulated) {
        world->RigidbodyEnabled(*this);
    } else if (world && m_Entry) {
        world->RigidbodyDisabled(*this);
    }
}

void Rigidbody2D::SetBullet(bool bullet) {
    m_Def.bullet = bullet;
    if (b2Body* b = Body()) {
        b->SetBullet(bullet);
    }
}

Vec2 Rigidbody2D::Velocity() const {
    if (b2Body* b = Body()) {
        b2Vec2 v = b->GetLinearVelocity();
        return {v.x, v.y};
    }
    // The value last set through this class, or built up by AddImpulse without a body.
    return m_Def.velocity;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
    m_Def.velocity = velocity;
    if (b2Body* b = Body()) {
        b->SetLinearVelocity(ToB2(velocity));
        // During a pending move the saved velocity is what gets restored after the step, so it
        // must be updated too or the new velocity would be lost.
        if (m_Entry->hasMove) {
            m_Entry->savedVelocity = ToB2(velocity);
        }
    }
}

float Rigidbody2D::AngularVelocity() const {
    if (b2Body* b = Body()) {
        return b->GetAngularVelocity() * kRadToDeg;
    }
    return m_Def.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    m_Def.angularVelocity = degreesPerSecond;
    if (b2Body* b = Body()) {
        b->SetAngularVelocity(degreesPerSecond * kDegToRad);
        if (m_Entry->hasMove) {
            // Kept in radians like the body's own value: 90 degrees is stored as about 1.571.
            m_Entry->savedAngularVelocity = degreesPerSecond * kDegToRad;
        }
    }
}

bool Rigidbody2D::IsAwake() const {
    b2Body* b = Body();
    return b && b->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = Body()) {
        b->SetAwake(true);
    }
}

Vec2 Rigidbody2D::Position() const {
    if (b2Body* b = Body()) {
        b2Vec2 p = b->GetPosition();
        return {p.x, p.y};
    }
    // Without a body the node's pose stands in, and without a node the origin.
    return GetNode() ? GetNode()->WorldPosition().XY() : Vec2{};
}

float Rigidbody2D::Rotation() const {
    if (b2Body* b = Body()) {
        return b->GetAngle() * kRadToDeg;
    }
    return GetNode() ? GetNode()->WorldRotation() : 0.f;
}

void Rigidbody2D::SetPosition(Vec2 worldPosition) {
    if (Node* n = GetNode()) {
        // Physics is 2D, so the node keeps its own z.
        n->SetWorldPosition({worldPosition.x, worldPosition.y, n->WorldPosition().z});
    }
    if (m_World && m_Entry) {
        // The node must be moved first, so that the sync finds the new pose; waiting for the next
        // step would leave body and node apart until then.
        m_World->SyncEntryNow(*m_Entry);
    }
}

void Rigidbody2D::SetRotation(float degrees) {
    if (Node* n = GetNode()) {
        n->SetWorldRotation(degrees);
    }
    if (m_World && m_Entry) {
        m_World->SyncEntryNow(*m_Entry);
    }
}

void Rigidbody2D::MovePosition(Vec2 worldPosition) {
    if (!m_World || !m_Entry) {
        // With no body to sweep, the move becomes an immediate teleport.
        SetPosition(worldPosition);
        return;
    }
    detail::BodyEntry& e = *m_Entry;
    // The first move request queues the entry once and clears both part flags, so no old target is
    // reused. A later MoveRotation finds hasMove set and only adds its angle; a second
    // MovePosition just replaces the target.
    if (!e.hasMove) {
        e.hasMove = true;
        e.movePosition = e.moveRotation = false;
        m_World->m_Moves.push_back(&e);
    }
    e.movePosition = true;
    e.moveTarget = ToB2(worldPosition);
}

void Rigidbody2D::MoveRotation(float degrees) {
    if (!m_World || !m_Entry) {
        SetRotation(degrees);
        return;
    }
    detail::BodyEntry& e = *m_Entry;
    // Same queueing as in MovePosition, so the order of the two calls does not matter.
    if (!e.hasMove) {
        e.hasMove = true;
        e.movePosition = e.moveRotation = false;
        m_World->m_Moves.push_back(&e);
    }
    e.moveRotation = true;
    e.moveAngle = degrees * kDegToRad;
}

void Rigidbody2D::AddForce(Vec2 force) {
    if (b2Body* b = Body()) {
        // The last argument wakes a sleeping body. Without a body the force is dropped, as there
        // is no step to apply it in.
        b->ApplyForceToCenter(ToB2(force), true);
    }
}

void Rigidbody2D::AddImpulse(Vec2 impulse) {
    if (b2Body* b = Body()) {
        b->ApplyLinearImpulseToCenter(ToB2(impulse), true);
    } else {
        // Without a body the impulse goes into the stored velocity: 6 newton-seconds on 2 kg adds
        // 3 units per second.
        m_Def.velocity += impulse / m_Def.mass;
    }
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint) {
    if (b2Body* b = Body()) {
        // A force whose line misses the centre of mass also turns the body.
        b->ApplyForce(ToB2(force), ToB2(worldPoint), true);
    }
}

void Rigidbody2D::AddTorque(float newtonMetres) {
    if (b2Body* b = Body()) {
        b->ApplyTorque(newtonMetres, true);
    }
}

void Rigidbody2D::OnEnable() {
    // The world pointer is held only while the body exists; a new body joins the current world.
    if (PhysicsWorld* world = m_World ? m_World : PhysicsWorld::Current()) {
        world->RigidbodyEnabled(*this);
    }
}

void Rigidbody2D::OnDisable() {
    if (m_World) {
        m_World->RigidbodyDisabled(*this);
    }
}

void Rigidbody2D::OnDetach() {
    // Does nothing for a component that holds no world; the destructor makes the same check.
    if (m_World) {
        m_World->RigidbodyDetached(*this);
    }
}

}  // namespace fw
