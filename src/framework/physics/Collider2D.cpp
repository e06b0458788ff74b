#include "framework/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "framework/physics/ContactListener.h"
#include "framework/physics/PhysicsInternal.h"
#include "framework/physics/PhysicsWorld.h"
#include "framework/physics/Rigidbody2D.h"

namespace fw {

namespace {

// Slot table behind ColliderRef: index -> collider, with a generation bumped when the slot is
// freed so old refs read null. Never destroyed, so refs stay safe during static teardown.
struct ColliderTable {
    std::vector<Collider2D*> slots{nullptr};  // slot 0 unused: the empty ref
    std::vector<std::uint32_t> generations{0};
    std::vector<std::uint32_t> freeSlots;
    std::uint64_t nextSerial = 1;
};

ColliderTable& Table() {
    static auto* table = new ColliderTable();
    return *table;
}

}  // namespace

ColliderRef::ColliderRef(const Collider2D* collider) {
    if (collider) {
        m_Index = collider->m_RefIndex;
        m_Generation = collider->m_RefGeneration;
    }
}

Collider2D* ColliderRef::Get() const {
    const ColliderTable& t = Table();
    if (m_Generation == 0 || m_Index >= t.slots.size() || t.generations[m_Index] != m_Generation) {
        return nullptr;
    }
    return t.slots[m_Index];
}

Collider2D::Collider2D(const Collider2DDef& def)
    : m_IsTrigger(def.isTrigger),
      m_Friction(def.friction),
      m_Bounciness(def.bounciness),
      m_Offset(def.offset) {
    ColliderTable& t = Table();
    m_Serial = t.nextSerial++;
    if (!t.freeSlots.empty()) {
        m_RefIndex = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        m_RefIndex = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(nullptr);
        t.generations.push_back(0);
    }
    // Generations start at 1 and skip 0, which marks the empty ref.
    std::uint32_t& gen = t.generations[m_RefIndex];
    gen = gen + 1 == 0 ? 1 : gen + 1;
    m_RefGeneration = gen;
    t.slots[m_RefIndex] = this;
}

Collider2D::~Collider2D() {
    if (m_World) {
        m_World->DetachCollider(*this);
    }
    ColliderTable& t = Table();
    t.slots[m_RefIndex] = nullptr;
    std::uint32_t& gen = t.generations[m_RefIndex];
    gen = gen + 1 == 0 ? 1 : gen + 1;
    t.freeSlots.push_back(m_RefIndex);
}

void Collider2D::SetTrigger(bool isTrigger) {
    if (m_IsTrigger == isTrigger) {
        return;
    }
    m_IsTrigger = isTrigger;
    if (m_World && m_Owner) {
        m_World->ColliderRebuild(*this);
    }
}

void Collider2D::SetFriction(float friction) {
    m_Friction = friction;
    if (m_World && m_Owner) {
        m_World->ColliderMaterialChanged(*this);
    }
}

void Collider2D::SetBounciness(float bounciness) {
    m_Bounciness = bounciness;
    if (m_World && m_Owner) {
        m_World->ColliderMaterialChanged(*this);
    }
}

void Collider2D::SetOffset(Vec2 offset) {
    if (m_Offset == offset) {
        return;
    }
    m_Offset = offset;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    if (m_World && m_Owner) {
        m_World->ColliderShapeChanged(*this);
    }
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
    return m_Owner ? m_Owner->rigidbody : nullptr;
}

void Collider2D::RefreshFilter() {
    if (m_World && m_Owner) {
        m_World->ColliderRefilter(*this);
    }
}

void Collider2D::OnEnable() {
    // The world pointer is held only while attached, so a collider never outlives its world's
    // bookkeeping; an enabled collider joins the current world.
    if (PhysicsWorld* world = m_World ? m_World : PhysicsWorld::Current()) {
        world->ColliderEnabled(*this);
    }
}

void Collider2D::OnDisable() {
    if (m_World) {
        m_World->ColliderDisabled(*this);
    }
}

void Collider2D::OnDetach() {
    if (m_World) {
        m_World->DetachCollider(*this);
    }
}

}  // namespace fw
