#include "framework/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "framework/physics/Collider2D.h"
#include "framework/physics/ContactListener.h"
#include "framework/physics/PhysicsInternal.h"

// Contact bookkeeping of PhysicsWorld: what Box2D reports during the step is recorded here and
// delivered to the nodes' ContactListener components after it.

namespace fw {

using detail::ColliderOf;
using detail::FromB2;

void PhysicsWorld::OnBeginContact(b2Contact* contact) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b) {
        return;
    }
    Pair p;
    p.contact = contact;
    p.colliderA = a;
    p.colliderB = b;
    p.bodyA = contact->GetFixtureA()->GetBody();
    p.bodyB = contact->GetFixtureB()->GetBody();
    p.a = a->Ref();
    p.b = b->Ref();
    p.nodeA = NodeRef(a->GetNode());
    p.nodeB = NodeRef(b->GetNode());
    p.beginStep = m_StepIndex;
    p.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    // Begin comes before the solver: the velocities of the impact, which an Enter reports.
    p.beginVelocity = FromB2(p.bodyB->GetLinearVelocity() - p.bodyA->GetLinearVelocity());
    m_Records.push_back({RecordKind::Begin, static_cast<std::uint32_t>(m_Pairs.size())});
    m_Pairs.push_back(p);
}

void PhysicsWorld::OnEndContact(b2Contact* contact) {
    // Newest first: short-lived pairs are the ones that end most.
    for (std::size_t i = m_Pairs.size(); i-- > 0;) {
        if (m_Pairs[i].contact == contact) {
            m_Pairs[i].contact = nullptr;
            m_PairsEnded = true;
            m_Records.push_back({RecordKind::End, static_cast<std::uint32_t>(i)});
            return;
        }
    }
}

namespace {

enum class Phase { Enter, Stay, Exit };

// The ContactEvent bit of a callback.
std::uint8_t EventBit(Phase phase, bool trigger) {
    static constexpr std::uint8_t kBits[2][3] = {
        {kCollisionEnter, kCollisionStay, kCollisionExit},
        {kTriggerEnter, kTriggerStay, kTriggerExit},
    };
    return kBits[trigger ? 1 : 0][static_cast<int>(phase)];
}

void CollectListeners(const Node* n, std::vector<detail::ListenerSlot>& slots,
                      std::uint8_t& events) {
    for (const auto& comp : n->Components()) {
        if (auto* l = dynamic_cast<ContactListener*>(comp.get())) {
            slots.push_back({comp.get(), l, l->ListenedEvents()});
            events |= l->ListenedEvents();
        }
    }
}

}  // namespace

// Caches the ContactListener components of a collider's node (and of its body's node) and the
// kinds of callback they want. The collider must be attached.
std::uint8_t PhysicsWorld::RefreshListenedEvents(Collider2D& c) {
    c.m_Listeners.clear();
    c.m_ListenerEvents = 0;
    CollectListeners(c.GetNode(), c.m_Listeners, c.m_ListenerEvents);
    const Node* bodyNode = c.m_Owner->rigidbody ? c.m_Owner->node : nullptr;
    if (bodyNode && bodyNode != c.GetNode()) {
        CollectListeners(bodyNode, c.m_Listeners, c.m_ListenerEvents);
    }
    c.m_ListenerEpoch = ContactListener::Epoch();
    return c.m_ListenerEvents;
}

void PhysicsWorld::Deliver() {
    m_Delivering = true;
    std::size_t cursor = 0;
    auto drain = [&] {
        while (cursor < m_Records.size()) {
            Record r = m_Records[cursor++];
            if (r.kind == RecordKind::Begin) {
                DeliverBegin(r.pair);
            } else {
                DeliverEnd(r.pair);
            }
        }
    };
    drain();
    // A pile entirely asleep has no stays to send when sleeping pairs are skipped.
    if (m_Def.staysWhileAsleep || m_AwakeBodies > 0) {
        const std::size_t pairCount = m_Pairs.size();
        for (std::size_t i = 0; i < pairCount; ++i) {
            const Pair& p = m_Pairs[i];
            if (p.contact && p.beginStep < m_StepIndex) {
                DeliverStay(static_cast<std::uint32_t>(i));
            }
        }
        drain();  // exits caused by Stay handlers
    }
    m_Records.clear();
    if (m_PairsEnded) {
        m_PairsEnded = false;
        std::erase_if(m_Pairs, [](const Pair& p) { return p.contact == nullptr; });
    }
    m_Delivering = false;
}

void PhysicsWorld::DeliverBegin(std::uint32_t pairIndex) {
    for (int side = 0; side < 2; ++side) {
        Pair& p = m_Pairs[pairIndex];
        if (!p.contact) {
            return;  // ended before (or while) it was reported
        }
        // A live contact means live fixtures, hence live, attached colliders.
        const bool sideA = side == 0;
        (sideA ? p.reportedA : p.reportedB) = true;
        DeliverSide(pairIndex, sideA, static_cast<int>(Phase::Enter));
    }
}

void PhysicsWorld::DeliverStay(std::uint32_t pairIndex) {
    const Pair& p = m_Pairs[pairIndex];
    if (!m_Def.staysWhileAsleep && !p.bodyA->IsAwake() && !p.bodyB->IsAwake()) {
        return;
    }
    // Sides whose listeners want no stays are skipped without building a callback.
    if (!p.trigger) {
        // Sides whose listener stopped this pair's stays are passed over here already.
        if (p.quietEpochA != ContactListener::Epoch()) {
            DeliverSolidStay(pairIndex, true);
        }
        // Side A's handlers may have ended the pair (and destroyed B).
        const Pair& after = m_Pairs[pairIndex];
        if (after.contact && after.quietEpochB != ContactListener::Epoch()) {
            DeliverSolidStay(pairIndex, false);
        }
        return;
    }
    Collider2D* b = p.colliderB;
    if (ListenedEvents(*p.colliderA) & kTriggerStay) {
        DeliverSide(pairIndex, true, static_cast<int>(Phase::Stay));
    }
    if (m_Pairs[pairIndex].contact && (ListenedEvents(*b) & kTriggerStay)) {
        DeliverSide(pairIndex, false, static_cast<int>(Phase::Stay));
    }
}

void PhysicsWorld::DeliverEnd(std::uint32_t pairIndex) {
    for (int side = 0; side < 2; ++side) {
        const Pair& p = m_Pairs[pairIndex];
        const bool sideA = side == 0;
        if (sideA ? p.reportedA : p.reportedB) {
            DeliverSide(pairIndex, sideA, static_cast<int>(Phase::Exit));
        }
    }
}

namespace {

void Call(ContactListener* l, Phase phase, bool trigger, const Collision2D& col,
          const ColliderRef& other) {
    if (trigger) {
        switch (phase) {
            case Phase::Enter:
                l->OnTriggerEnter2D(other);
                break;
            case Phase::Stay:
                l->OnTriggerStay2D(other);
                break;
            case Phase::Exit:
                l->OnTriggerExit2D(other);
                break;
        }
        return;
    }
    switch (phase) {
        case Phase::Enter:
            l->OnCollisionEnter2D(col);
            break;
        case Phase::Stay:
            l->OnCollisionStay2D(col);
            break;
        case Phase::Exit:
            l->OnCollisionExit2D(col);
            break;
    }
}

}  // namespace

// What one side of a live or ended pair learns about its partner (solid pairs only).
[[gnu::always_inline]] inline void PhysicsWorld::FillCollision(Collision2D& col,
                                                               std::uint32_t pairIndex, bool sideA,
                                                               int phaseValue, Collider2D* self,
                                                               Collider2D* other) const {
    const Phase phase = static_cast<Phase>(phaseValue);
    const Pair& pair = m_Pairs[pairIndex];
    col.collider = other;
    col.colliderRef = sideA ? pair.b : pair.a;
    col.nodeRef = sideA ? pair.nodeB : pair.nodeA;
    col.node = other ? other->GetNode() : col.nodeRef.Get();
    col.rigidbody = other && other->m_Owner ? other->m_Owner->rigidbody : nullptr;
    col.ownCollider = self;
    col.ownRigidbody = self->m_Owner->rigidbody;
    if (phase != Phase::Exit) {
        Vec2 rel = pair.beginVelocity;
        if (phase == Phase::Stay) {
            rel = FromB2(pair.bodyB->GetLinearVelocity() - pair.bodyA->GetLinearVelocity());
        }
        col.relativeVelocity = sideA ? rel : -rel;
        col.m_Contact = &pair.contact;
    }
    col.m_OwnIsA = sideA;
}

// The stay of one side of a live solid pair, the callback a settled pile sends most: a side
// with one listener is called directly; anything else goes the general way.
void PhysicsWorld::DeliverSolidStay(std::uint32_t pairIndex, bool sideA) {
    Pair& pair = m_Pairs[pairIndex];
    std::uint64_t& quiet = sideA ? pair.quietEpochA : pair.quietEpochB;
    if (quiet == ContactListener::Epoch()) {
        return;  // its listener has nothing more to do for this pair
    }
    Collider2D* self = sideA ? pair.colliderA : pair.colliderB;
    if (!(ListenedEvents(*self) & kCollisionStay)) {
        return;
    }
    if (self->m_Listeners.size() != 1) {
        DeliverSide(pairIndex, sideA, static_cast<int>(Phase::Stay));
        return;
    }
    const detail::ListenerSlot slot = self->m_Listeners[0];
    if (!(slot.events & kCollisionStay) || !slot.component->Enabled()) {
        return;
    }
    Collision2D col;
    FillCollision(col, pairIndex, sideA, static_cast<int>(Phase::Stay), self,
                  sideA ? pair.colliderB : pair.colliderA);
    col.m_QuietEpoch = &quiet;
    const ColliderRef selfRef = sideA ? pair.a : pair.b;
    const std::uint64_t epoch = ContactListener::Epoch();
    slot.listener->OnCollisionStay2D(col);
    if (ContactListener::Epoch() != epoch) {
        quiet = 0;  // the side may have more listeners now
        if (SideStillThere(self, selfRef, pairIndex, static_cast<int>(Phase::Stay))) {
            col.m_QuietEpoch = nullptr;
            CallNewListeners(self, selfRef, pairIndex, static_cast<int>(Phase::Stay), false, col,
                             1);
        }
    }
}

// Calls the listeners of one side of a pair. A handler may destroy or disable anything, this
// side's collider and listeners included, so after each call the side is checked again.
void PhysicsWorld::DeliverSide(std::uint32_t pairIndex, bool sideA, int phaseValue) {
    const Phase phase = static_cast<Phase>(phaseValue);
    const Pair& pair = m_Pairs[pairIndex];
    const ColliderRef selfRef = sideA ? pair.a : pair.b;
    const ColliderRef otherRef = sideA ? pair.b : pair.a;
    const bool trigger = pair.trigger;
    Collider2D* self = nullptr;
    Collider2D* other = nullptr;
    if (phase != Phase::Exit) {
        self = sideA ? pair.colliderA : pair.colliderB;
        other = sideA ? pair.colliderB : pair.colliderA;
    } else {
        self = selfRef.Get();
        other = otherRef.Get();
    }
    if (!self || !self->m_Owner) {
        return;  // a destroyed or disabled collider hears nothing more
    }
    const std::uint8_t bit = EventBit(phase, trigger);
    if (!(ListenedEvents(*self) & bit)) {
        return;
    }

    Collision2D col;
    if (!trigger) {
        FillCollision(col, pairIndex, sideA, phaseValue, self, other);
    } else {
        col.colliderRef = otherRef;  // what trigger callbacks are given
    }

    std::uint64_t epoch = ContactListener::Epoch();
    for (std::size_t k = 0; k < self->m_Listeners.size(); ++k) {
        const detail::ListenerSlot slot = self->m_Listeners[k];
        if ((slot.events & bit) && slot.component->Enabled()) {
            Call(slot.listener, phase, trigger, col, otherRef);
        }
        if (!SideStillThere(self, selfRef, pairIndex, phaseValue)) {
            return;
        }
        if (ContactListener::Epoch() != epoch) {
            CallNewListeners(self, selfRef, pairIndex, phaseValue, trigger, col, k + 1);
            return;
        }
    }
}

// Still alive and attached? Cheap while the contact lives (its fixtures are this side's).
bool PhysicsWorld::SideStillThere(Collider2D*& self, ColliderRef selfRef, std::uint32_t pairIndex,
                                  int phaseValue) const {
    if (static_cast<Phase>(phaseValue) != Phase::Exit && m_Pairs[pairIndex].contact) {
        return true;
    }
    self = selfRef.Get();
    return self && self->m_Owner;
}

// Listeners were created or destroyed while the first `called` of self's cached listeners were
// being called: the rest of the cached list may be stale, so go on with the current listeners
// that have not been called yet.
void PhysicsWorld::CallNewListeners(Collider2D*& self, ColliderRef selfRef, std::uint32_t pairIndex,
                                    int phaseValue, bool trigger, const Collision2D& col,
                                    std::size_t called) {
    const Phase phase = static_cast<Phase>(phaseValue);
    const std::uint8_t bit = EventBit(phase, trigger);
    const ColliderRef otherRef = col.colliderRef;
    m_Called.clear();
    for (std::size_t i = 0; i < called; ++i) {
        m_Called.push_back(self->m_Listeners[i].component);  // compared, never used
    }
    bool again = true;
    while (again) {
        again = false;
        ListenedEvents(*self);
        const std::uint64_t epoch = ContactListener::Epoch();
        for (std::size_t i = 0; i < self->m_Listeners.size(); ++i) {
            const detail::ListenerSlot s = self->m_Listeners[i];
            if (std::find(m_Called.begin(), m_Called.end(), s.component) != m_Called.end()) {
                continue;
            }
            m_Called.push_back(s.component);
            if ((s.events & bit) && s.component->Enabled()) {
                Call(s.listener, phase, trigger, col, otherRef);
            }
            if (!SideStillThere(self, selfRef, pairIndex, phaseValue)) {
                return;
            }
            if (ContactListener::Epoch() != epoch) {
                again = true;
                break;
            }
        }
    }
}

}  // namespace fw
