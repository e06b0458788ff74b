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

// Caches the ContactListener components of a collider's node (and of its body's node).
void RefreshListeners(Collider2D& c, std::vector<detail::ListenerSlot>& slots, std::uint64_t& epoch,
                      const Node* bodyNode) {
    std::uint64_t now = ContactListener::Epoch();
    if (epoch == now) {
        return;
    }
    slots.clear();
    auto collect = [&slots](const Node* n) {
        for (const auto& comp : n->Components()) {
            if (auto* l = dynamic_cast<ContactListener*>(comp.get())) {
                slots.push_back({comp.get(), l});
            }
        }
    };
    collect(c.GetNode());
    if (bodyNode && bodyNode != c.GetNode()) {
        collect(bodyNode);
    }
    epoch = now;
}

}  // namespace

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
    Collider2D* a = p.colliderA;
    Collider2D* b = p.colliderB;
    RefreshListeners(*a, a->m_Listeners, a->m_ListenerEpoch,
                     a->m_Owner->rigidbody ? a->m_Owner->node : nullptr);
    RefreshListeners(*b, b->m_Listeners, b->m_ListenerEpoch,
                     b->m_Owner->rigidbody ? b->m_Owner->node : nullptr);
    if (!a->m_Listeners.empty()) {
        DeliverSide(pairIndex, true, static_cast<int>(Phase::Stay));
    }
    if (!b->m_Listeners.empty() && m_Pairs[pairIndex].contact) {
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
    RefreshListeners(*self, self->m_Listeners, self->m_ListenerEpoch,
                     self->m_Owner->rigidbody ? self->m_Owner->node : nullptr);
    if (self->m_Listeners.empty()) {
        return;
    }

    Collision2D col;
    if (!trigger) {
        col.collider = other;
        col.colliderRef = otherRef;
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
            col.m_Contact = &m_Pairs[pairIndex].contact;
        }
        col.m_OwnIsA = sideA;
    }

    // Still alive and attached? Cheap while the contact lives (its fixtures are this side's).
    auto selfStillThere = [&]() -> bool {
        if (phase != Phase::Exit && m_Pairs[pairIndex].contact) {
            return true;
        }
        self = selfRef.Get();
        return self && self->m_Owner;
    };

    std::uint64_t epoch = ContactListener::Epoch();
    for (std::size_t k = 0; k < self->m_Listeners.size(); ++k) {
        const detail::ListenerSlot slot = self->m_Listeners[k];
        if (slot.component->Enabled()) {
            Call(slot.listener, phase, trigger, col, otherRef);
        }
        if (!selfStillThere()) {
            return;
        }
        if (ContactListener::Epoch() == epoch) {
            continue;
        }
        // Listeners were created or destroyed: the rest of the cached list may be stale.
        // Go on with the current listeners that have not been called yet.
        m_Called.clear();
        for (std::size_t i = 0; i <= k; ++i) {
            m_Called.push_back(self->m_Listeners[i].component);  // compared, never used
        }
        bool again = true;
        while (again) {
            again = false;
            RefreshListeners(*self, self->m_Listeners, self->m_ListenerEpoch,
                             self->m_Owner->rigidbody ? self->m_Owner->node : nullptr);
            epoch = ContactListener::Epoch();
            for (std::size_t i = 0; i < self->m_Listeners.size(); ++i) {
                const detail::ListenerSlot s = self->m_Listeners[i];
                if (std::find(m_Called.begin(), m_Called.end(), s.component) != m_Called.end()) {
                    continue;
                }
                m_Called.push_back(s.component);
                if (s.component->Enabled()) {
                    Call(s.listener, phase, trigger, col, otherRef);
                }
                if (!selfStillThere()) {
                    return;
                }
                if (ContactListener::Epoch() != epoch) {
                    again = true;
                    break;
                }
            }
        }
        return;
    }
}

}  // namespace fw
