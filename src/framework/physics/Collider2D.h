#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/physics/ColliderRef.h"
#include "framework/scene/Node.h"

class b2Fixture;

namespace fw {

class PhysicsWorld;
class Rigidbody2D;
class ContactListener;

namespace detail {
struct BodyEntry;
struct ShapeXf;
struct ShapeData;
// A ContactListener component found on a collider's node (the world keeps them per collider).
struct ListenerSlot {
    Component* component;
    ContactListener* listener;
    std::uint8_t events;  // the listener's ContactEvent bits
};
}  // namespace detail

// Settings every collider shares. Defaults are those of a plain physics material.
struct Collider2DDef {
    bool isTrigger = false;  // a trigger reports overlaps and never pushes
    float friction = 0.4f;   // Coulomb coefficient, 0..1 typical
    float bounciness = 0.f;  // restitution, 0 (no bounce) .. 1 (elastic)
    Vec2 offset;             // centre in the node's own space, world units before scaling
};

// Base of the 2D colliders: a shape on a node, simulated on the nearest Rigidbody2D of the
// node or its parents, or as a static body of its own when there is none. The node's layer is
// the collider's layer and the node's world scale scales the shape. While the component is
// disabled or its node inactive, it has no Box2D fixtures and takes part in nothing.
class Collider2D : public Component {
public:
    // The world rebuilds shapes and filters when the node, a parent or its layer changes.
    static constexpr bool kWatchesTransform = true;
    explicit Collider2D(const Collider2DDef& def = {});
    ~Collider2D() override;
    Collider2D(const Collider2D&) = delete;
    Collider2D& operator=(const Collider2D&) = delete;

    bool IsTrigger() const { return m_IsTrigger; }
    // Switching rebuilds the fixtures: the pair events of the old kind end (Exit) and those of
    // the new kind begin at the next step.
    void SetTrigger(bool isTrigger);
    float Friction() const { return m_Friction; }
    void SetFriction(float friction);
    float Bounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness);
    Vec2 Offset() const { return m_Offset; }  // node space, world units
    void SetOffset(Vec2 offset);

    // The rigidbody this collider is simulated on; null when static or not simulated.
    Rigidbody2D* AttachedRigidbody() const;
    // True while the collider has fixtures in a physics world.
    bool IsSimulated() const { return m_Owner != nullptr; }
    // Geometric test against the shape as the node now stands (no world needed; used by
    // touch targets too). Points on the boundary count as inside.
    virtual bool OverlapPoint(Vec2 worldPoint) const = 0;
    // Applies a changed node layer to the Box2D filter now (otherwise done before each step).
    void RefreshFilter();

    ColliderRef Ref() const { return ColliderRef(this); }
    // Creation order of colliders; queries sort by it.
    std::uint64_t Serial() const { return m_Serial; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDetach() override;

protected:
    // Shape parameters changed: the world updates the fixtures (in place when it can).
    void ShapeChanged();
    // Adds this collider's shapes, mapped through xf into body space.
    virtual void BuildShapes(const detail::ShapeXf& xf,
                             std::vector<detail::ShapeData>& out) const = 0;

private:
    friend class PhysicsWorld;
    friend class ColliderRef;

    bool m_IsTrigger;
    float m_Friction;
    float m_Bounciness;
    Vec2 m_Offset;

    PhysicsWorld* m_World = nullptr;
    detail::BodyEntry* m_Owner = nullptr;  // body the fixtures are on
    bool m_OwnsStaticBody = false;         // m_Owner is this collider's own static body
    const Node* m_AttachParent = nullptr;  // node's parent when attached (static bodies)
    std::vector<b2Fixture*> m_Fixtures;
    std::size_t m_ColliderIndex = 0;  // index in the world's list of attached colliders
    int m_FilterLayer = -1;
    Vec2 m_BuiltScale{1.f, 1.f};
    // How the node sat under its body's node when the shapes were built: its own local pose
    // for a direct child, a hash of the whole chain for deeper nodes.
    struct ChildPose {
        const Node* parent = nullptr;
        Vec3 position;
        float rotation = 0.f;
        Vec2 scale;
        bool operator==(const ChildPose&) const = default;
    };
    ChildPose m_ChildPose;
    std::uint64_t m_ChainKey = 0;
    bool m_LayerWarned = false;

    std::vector<detail::ListenerSlot> m_Listeners;
    std::uint64_t m_ListenerEpoch = 0;  // 0: stale
    std::uint8_t m_ListenerEvents = 0;  // union of the listeners' ContactEvent bits

    std::uint64_t m_Serial;
    std::uint32_t m_RefIndex;
    std::uint32_t m_RefGeneration;
};

}  // namespace fw
