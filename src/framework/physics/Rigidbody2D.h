#pragma once

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

class b2Body;

namespace fw {

class PhysicsWorld;

namespace detail {
struct BodyEntry;
}

enum class BodyType2D {
    Static,     // never moves by itself; infinite mass
    Kinematic,  // moved by its velocity or MovePosition; pushes dynamic bodies, ignores forces
    Dynamic,    // moved by gravity, forces and contacts
};

// Rigidbody settings; the defaults are a 1 kg dynamic body under full gravity.
struct Rigidbody2DDef {
    BodyType2D type = BodyType2D::Dynamic;
    float gravityScale = 1.f;     // multiplier of the world gravity
    float linearDrag = 0.f;       // Box2D linear damping, 1/s
    float angularDrag = 0.05f;    // Box2D angular damping, 1/s
    float mass = 1.f;             // kg; the colliders' density is set so the body has this mass
    Vec2 velocity;                // world units per second
    float angularVelocity = 0.f;  // degrees per second, counter-clockwise
    bool fixedRotation = false;   // never turns
    bool simulated = true;        // false: out of the simulation (no contacts, no callbacks)
    bool bullet = false;          // continuous collision against dynamic bodies too
    bool allowSleep = true;       // may fall asleep when at rest
};

// Makes its node a Box2D body: colliders on the node and its children become the body's
// fixtures. After each step the node's world position and rotation are written from the body;
// when game code moves the node (SetWorldPosition, SetLocalPosition, a tween, moving a parent)
// the body is moved to it before the next step. Setters work with or without a world.
class Rigidbody2D : public Component {
public:
    // The world moves the body when game code moves the node or a parent.
    static constexpr bool kWatchesTransform = true;
    explicit Rigidbody2D(const Rigidbody2DDef& def = {});
    ~Rigidbody2D() override;
    Rigidbody2D(const Rigidbody2D&) = delete;
    Rigidbody2D& operator=(const Rigidbody2D&) = delete;

    BodyType2D BodyType() const { return m_Def.type; }
    void SetBodyType(BodyType2D type);
    float GravityScale() const { return m_Def.gravityScale; }
    void SetGravityScale(float scale);
    float LinearDrag() const { return m_Def.linearDrag; }  // 1/s
    void SetLinearDrag(float drag);
    float AngularDrag() const { return m_Def.angularDrag; }  // 1/s
    void SetAngularDrag(float drag);
    float Mass() const { return m_Def.mass; }  // kg
    // Non-positive masses are logged as a warning and ignored.
    void SetMass(float kg);
    bool FixedRotation() const { return m_Def.fixedRotation; }
    void SetFixedRotation(bool fixed);
    bool Simulated() const { return m_Def.simulated; }
    void SetSimulated(bool simulated);
    bool IsBullet() const { return m_Def.bullet; }
    void SetBullet(bool bullet);

    Vec2 Velocity() const;  // world units per second
    void SetVelocity(Vec2 velocity);
    float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    bool IsAwake() const;
    void WakeUp();

    // World pose of the body (its node's when there is no body yet).
    Vec2 Position() const;
    float Rotation() const;  // degrees
    // Teleports body and node now, keeping the velocity.
    void SetPosition(Vec2 worldPosition);
    void SetRotation(float degrees);
    // Moves the body to the pose through the next step (a kinematic body sweeps there and
    // pushes what is in the way; its velocity is restored after the step).
    void MovePosition(Vec2 worldPosition);
    void MoveRotation(float degrees);

    // Force in newtons at the centre of mass (applied during the next step).
    void AddForce(Vec2 force);
    // Impulse in newton-seconds at the centre of mass (changes the velocity now).
    void AddImpulse(Vec2 impulse);
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint);
    void AddTorque(float newtonMetres);

    // The Box2D body, for what this wrapper does not cover; null without a world. Moving it
    // directly is fine while it is awake (the node follows after the next step); a sleeping
    // body moved this way must be woken too (SetAwake(true)), as the world reads back only
    // the bodies that were awake in a step.
    b2Body* Body() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDetach() override;

private:
    friend class PhysicsWorld;
    bool ShouldSimulate() const;

    Rigidbody2DDef m_Def;
    PhysicsWorld* m_World = nullptr;
    detail::BodyEntry* m_Entry = nullptr;
    bool m_Dying = false;
};

}  // namespace fw
