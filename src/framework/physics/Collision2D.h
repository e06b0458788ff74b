#pragma once

#include <cstdint>

#include "framework/core/Vector.h"
#include "framework/physics/ColliderRef.h"
#include "framework/scene/Node.h"

class b2Contact;

namespace fw {

class Collider2D;
class Rigidbody2D;

// One point of a touching solid pair, as seen from the listener's side.
struct ContactPoint2D {
    Vec2 point;                 // world units
    Vec2 normal;                // unit; points from the other collider towards the listener's
    float separation = 0.f;     // world units, negative when overlapping
    float normalImpulse = 0.f;  // newton-seconds of the last step's solver, 0 before solving
};

// What a listener learns about a solid contact. The pointers are valid during the callback,
// until the handler itself destroys or changes those objects; keep `colliderRef` or `nodeRef`
// (weak refs) beyond it. In an Exit caused by the other collider's destruction, `collider`
// (and `node`, if the node went too) is null while the refs still compare equal to refs taken
// earlier.
class Collision2D {
public:
    Collider2D* collider = nullptr;       // the other collider
    Node* node = nullptr;                 // the other collider's node
    ColliderRef colliderRef;              // identity of the other collider
    NodeRef nodeRef;                      // identity of its node
    Rigidbody2D* rigidbody = nullptr;     // the other's body; null when static or gone
    Collider2D* ownCollider = nullptr;    // the listener's collider in this pair
    Rigidbody2D* ownRigidbody = nullptr;  // the listener's body; null when static
    // Other's velocity minus own, world units per second: at the impact for an Enter (before
    // the solver stopped it), after the step for a Stay, zero for an Exit.
    Vec2 relativeVelocity;

    // Contact points of the pair (0 to 2; always 0 in an exit). Computed on demand.
    int ContactCount() const;
    ContactPoint2D GetContact(int index) const;

    // From a Stay: the listener has nothing more to do for this pair while it touches, so its
    // side gets no further Stay for it (Enter and Exit still come). Has effect only when the
    // listener is its side's one listener, and lasts until the pair ends or listeners are
    // created or destroyed anywhere. For handlers that can tell their stays will be no-ops.
    void StopStays() const;

private:
    friend class PhysicsWorld;
    const b2Contact* const* m_Contact = nullptr;  // the pair's live contact, null once it ended
    bool m_OwnIsA = true;                         // listener's fixture is Box2D's fixture A
    std::uint64_t* m_QuietEpoch = nullptr;        // the side's "no more stays" mark, if allowed
};

}  // namespace fw
