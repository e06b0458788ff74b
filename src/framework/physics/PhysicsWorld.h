#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/physics/Collider2D.h"
#include "framework/physics/ColliderRef.h"
#include "framework/physics/ContactListener.h"
#include "framework/physics/PhysicsLayers.h"
#include "framework/scene/Node.h"

class b2World;
class b2Body;
class b2Contact;

namespace fw {

class App;
class Collider2D;
class Rigidbody2D;
class ContactListener;
class Collision2D;

namespace detail {
struct BodyEntry;
struct ShapeXf;
struct ShapeData;
struct ParentFrame;
}  // namespace detail

// World settings. One world unit is one Box2D metre, so the board's container (about 10 x 16
// units) and fruit sizes sit in the range Box2D is tuned for.
struct PhysicsWorldDef {
    Vec2 gravity{0.f, -9.81f};     // world units per second squared
    float fixedStep = 1.f / 60.f;  // seconds of game time per step
    int velocityIterations = 8;
    int positionIterations = 3;
    int maxStepsPerFrame = 4;  // catch-up limit when the time scale is above 1
    bool allowSleep = true;    // bodies at rest fall asleep (cheap steps)
    // Stay callbacks also for pairs whose bodies are all asleep (a static body counts as
    // asleep). Box2D does not touch such pairs; turning this off (as Unity does) saves most of
    // the cost of a pile at rest.
    bool staysWhileAsleep = true;
};

// Result of a ray cast.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;            // world units
    Vec2 normal;           // unit, the surface normal at the hit
    float fraction = 0.f;  // 0..1 along the cast's length (0: the origin lies inside)
    float distance = 0.f;  // world units from the origin
};

// The 2D physics world over Box2D: owns the b2World, steps it at a fixed step of game time,
// keeps Rigidbody2D / Collider2D components and their nodes in step, applies the layer matrix,
// collects contacts during the step and calls the nodes' ContactListener components after it,
// and answers point, ray and circle queries. Components find the world through Current(): the
// world must exist before they are enabled (they stay out of the simulation otherwise).
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsWorldDef& def = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world components join (the last one constructed and not yet destroyed).
    static PhysicsWorld* Current();

    // Steps on the app's FrameStage::Physics with the frame's game time (time scale 0: no
    // step, no callbacks). Detach (or destroy the world) before the app goes.
    void Attach(App& app);
    void Detach();
    // Adds game time and runs as many fixed steps as fit (at most maxStepsPerFrame).
    void Advance(float gameSeconds);
    // One step of dt seconds: bodies follow moved nodes, Box2D steps, nodes follow bodies,
    // callbacks are delivered. Ignored with a warning when called from a callback.
    void Step(float dt);
    float FixedStep() const { return m_Def.fixedStep; }
    std::int64_t StepCount() const { return m_StepIndex; }

    Vec2 Gravity() const;
    // Wakes every body so piles at rest feel the change.
    void SetGravity(Vec2 gravity);

    // Layer names and the collision matrix; matrix changes apply before the next step or query.
    PhysicsLayers& Layers() { return m_Layers; }
    const PhysicsLayers& Layers() const { return m_Layers; }

    // Colliders containing the point whose node layer is in layerMask, by creation order.
    // Returns how many were appended to out (cleared first).
    int OverlapPoint(Vec2 point, std::uint32_t layerMask, std::vector<Collider2D*>& out,
                     bool includeTriggers = true);
    std::vector<Collider2D*> OverlapPoint(Vec2 point,
                                          std::uint32_t layerMask = PhysicsLayers::kAllLayers,
                                          bool includeTriggers = true);
    // Colliders overlapping the circle, by creation order. Returns the count appended to out.
    int OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask,
                      std::vector<Collider2D*>& out, bool includeTriggers = true);
    // First collider along the ray (direction need not be unit; distance in world units, capped
    // at 1e5). A collider containing the origin is hit at fraction 0 with the normal against
    // the direction. Ties go to the older collider.
    std::optional<RaycastHit2D> Raycast(Vec2 origin, Vec2 direction, float distance,
                                        std::uint32_t layerMask = PhysicsLayers::kAllLayers,
                                        bool includeTriggers = true);
    // Even-odd test of a point against a polygon outline (any winding, concave allowed);
    // points on an edge count as inside.
    static bool PointInPolygon(Vec2 point, std::span<const Vec2> polygon);

    // Box2D's world, for what the wrapper does not cover.
    b2World& B2World() { return *m_World; }
    // Bodies now in the simulation (enabled).
    std::size_t ActiveBodyCount() const { return m_Active.size(); }
    // Pairs now touching.
    std::size_t TouchingPairCount() const;

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    class ContactRecorder;

    struct Pair {
        b2Contact* contact = nullptr;  // null once the pair ended
        // While the contact lives its fixtures, colliders and bodies do too.
        Collider2D* colliderA = nullptr;
        Collider2D* colliderB = nullptr;
        b2Body* bodyA = nullptr;
        b2Body* bodyB = nullptr;
        ColliderRef a;  // collider of Box2D's fixture A, for after the contact
        ColliderRef b;
        NodeRef nodeA;
        NodeRef nodeB;
        std::int64_t beginStep = 0;
        Vec2 beginVelocity;  // B's velocity minus A's as the pair began (before solving)
        bool trigger = false;
        bool reportedA = false;  // side A has had its Enter
        bool reportedB = false;
        // Collision2D::StopStays of a side: the listener epoch it was asked in (0: none).
        std::uint64_t quietEpochA = 0;
        std::uint64_t quietEpochB = 0;
    };
    enum class RecordKind : std::uint8_t { Begin, End };
    struct Record {
        RecordKind kind;
        std::uint32_t pair;
    };

    // Component hooks.
    void RigidbodyEnabled(Rigidbody2D& rb);
    void RigidbodyDisabled(Rigidbody2D& rb);
    void RigidbodyDetached(Rigidbody2D& rb);
    void RigidbodyChanged(Rigidbody2D& rb);  // type, mass, fixed rotation
    void ColliderEnabled(Collider2D& c);
    void ColliderDisabled(Collider2D& c);
    void ColliderShapeChanged(Collider2D& c);
    void ColliderRebuild(Collider2D& c);
    void ColliderMaterialChanged(Collider2D& c);
    void ColliderRefilter(Collider2D& c);

    // Bodies.
    detail::BodyEntry* EnsureBody(Rigidbody2D& rb);
    detail::BodyEntry* CreateEntry(Node& node, Rigidbody2D* rb, Collider2D* staticOwner);
    void DestroyEntry(detail::BodyEntry* e);
    void SetEntryEnabled(detail::BodyEntry& e, bool enabled);
    void SyncEntryFromNode(detail::BodyEntry& e, const detail::ParentFrame& frame);
    void SyncEntryNow(detail::BodyEntry& e);
    void UpdateMass(detail::BodyEntry& e);
    void WakeOverlapping(b2Body* body);
    void CancelMove(detail::BodyEntry& e);

    // Colliders.
    void AttachCollider(Collider2D& c);
    void DetachCollider(Collider2D& c);
    void AdoptColliders(detail::BodyEntry& e);
    void BuildFixtures(Collider2D& c, bool allowInPlace);
    void DestroyFixtures(Collider2D& c);
    void ApplyFilter(Collider2D& c);
    detail::ShapeXf MakeShapeXf(const Collider2D& c, const detail::BodyEntry& e) const;
    std::uint64_t ChainKey(const Collider2D& c, const detail::BodyEntry& e) const;
    Rigidbody2D* FindRigidbody(const Node* node) const;

    // Step.
    void SyncBodies();
    void SyncFromNodes(float dt);
    void SyncToNodes();
    void Deliver();
    void DeliverBegin(std::uint32_t pairIndex);
    void DeliverStay(std::uint32_t pairIndex);
    void DeliverEnd(std::uint32_t pairIndex);
    void DeliverSide(std::uint32_t pairIndex, bool sideA, int phase);
    void DeliverSolidStay(std::uint32_t pairIndex, bool sideA);
    void FillCollision(Collision2D& col, std::uint32_t pairIndex, bool sideA, int phase,
                       Collider2D* self, Collider2D* other) const;
    bool SideStillThere(Collider2D*& self, ColliderRef selfRef, std::uint32_t pairIndex,
                        int phase) const;
    void CallNewListeners(Collider2D*& self, ColliderRef selfRef, std::uint32_t pairIndex,
                          int phase, bool trigger, const Collision2D& col, std::size_t called);
    // The ContactEvent bits the listeners of an attached collider want (cached per collider
    // until listeners come or go).
    static std::uint8_t ListenedEvents(Collider2D& c) {
        return c.m_ListenerEpoch == ContactListener::Epoch() ? c.m_ListenerEvents
                                                             : RefreshListenedEvents(c);
    }
    static std::uint8_t RefreshListenedEvents(Collider2D& c);
    void PrepareQuery();
    void OnBeginContact(b2Contact* contact);
    void OnEndContact(b2Contact* contact);

    PhysicsWorldDef m_Def;
    std::unique_ptr<b2World> m_World;
    std::unique_ptr<ContactRecorder> m_Recorder;
    PhysicsLayers m_Layers;
    std::uint64_t m_FilterVersion = 0;

    std::vector<std::unique_ptr<detail::BodyEntry>> m_Entries;  // every body
    std::vector<detail::BodyEntry*> m_Active;                   // enabled bodies
    std::vector<detail::BodyEntry*> m_Moves;                    // pending MovePosition
    std::vector<Collider2D*> m_Colliders;                       // attached colliders

    std::vector<Pair> m_Pairs;
    std::vector<Record> m_Records;
    std::int64_t m_StepIndex = 0;
    bool m_PairsEnded = false;      // some pair ended since the last compaction
    std::size_t m_AwakeBodies = 0;  // dynamic or kinematic bodies awake after the last step
    // Node::WatchedChangeClock() after the last step's own writes, when nothing else had changed
    // a body's or collider's node since the bodies were synced before it: none of them changed
    // while the clock stays.
    std::uint64_t m_SyncedClock = ~0ull;
    std::uint64_t m_ClockAfterSync = ~0ull;
    bool m_InStep = false;
    bool m_Delivering = false;
    double m_Accumulator = 0.0;  // seconds of game time not yet stepped

    App* m_App = nullptr;
    int m_StageHandle = 0;

    // Scratch kept between steps so steps do not allocate.
    std::vector<Collider2D*> m_Rehome;
    std::vector<Collider2D*> m_Scan;
    std::vector<detail::ShapeData> m_Shapes;
    std::vector<Component*> m_Called;

    static PhysicsWorld* s_Current;
};

}  // namespace fw
