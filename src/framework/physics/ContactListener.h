#pragma once

#include <cstdint>

#include "framework/physics/ColliderRef.h"
#include "framework/physics/Collision2D.h"

namespace fw {

// The callbacks a ContactListener wants, as bits. The world calls a listener only for the kinds
// it names, and skips the side of a pair whose listeners want none of a kind: a pile of fruits
// touching walls and trigger lines pays only for the handlers that do something.
enum ContactEvent : std::uint8_t {
    kCollisionEnter = 1u << 0,
    kCollisionStay = 1u << 1,
    kCollisionExit = 1u << 2,
    kTriggerEnter = 1u << 3,
    kTriggerStay = 1u << 4,
    kTriggerExit = 1u << 5,
    kCollisionEvents = kCollisionEnter | kCollisionStay | kCollisionExit,
    kTriggerEvents = kTriggerEnter | kTriggerStay | kTriggerExit,
    kAllContactEvents = kCollisionEvents | kTriggerEvents,
};

// Implemented by components that want the physics callbacks of the colliders on their node
// (and, for a body's node, of colliders on its child nodes). A component derives from both
// fw::Component and ContactListener. Callbacks come after a physics step, never inside Box2D's
// step, so handlers may create, move and destroy nodes and bodies freely. Per step, first every
// begin and end of the step in the order they happened (Enter / Exit), then Stay for each pair
// that touched before the step and still does, in the order the pairs began. Stay is not sent
// in the step of the Enter (nor, with PhysicsWorldDef::staysWhileAsleep off, for pairs whose
// bodies all sleep). A destroyed or disabled collider gets no callbacks; its partner
// gets the Exit. Only enabled components are called, and only for the ContactEvent kinds given
// at construction (all by default): name the kinds a listener overrides.
class ContactListener {
public:
    virtual void OnCollisionEnter2D(const Collision2D& collision) { (void)collision; }
    virtual void OnCollisionStay2D(const Collision2D& collision) { (void)collision; }
    virtual void OnCollisionExit2D(const Collision2D& collision) { (void)collision; }
    // Triggers: at least one collider of the pair is a trigger. `other` is never null in
    // Enter and Stay; in Exit it is null when the other collider was destroyed.
    virtual void OnTriggerEnter2D(ColliderRef other) { (void)other; }
    virtual void OnTriggerStay2D(ColliderRef other) { (void)other; }
    virtual void OnTriggerExit2D(ColliderRef other) { (void)other; }

    // The ContactEvent bits this listener is called for.
    std::uint8_t ListenedEvents() const { return m_Events; }

    // Changes whenever any listener is created or destroyed; colliders cache their listeners
    // against it.
    static std::uint64_t Epoch() { return s_Epoch; }

protected:
    explicit ContactListener(std::uint8_t events = kAllContactEvents);
    ContactListener(const ContactListener&);
    ContactListener& operator=(const ContactListener&) = default;
    virtual ~ContactListener();

private:
    std::uint8_t m_Events;
    static inline std::uint64_t s_Epoch = 1;
};

}  // namespace fw
