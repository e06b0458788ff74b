/*
 * Runs a Box2D world beside the node tree and keeps the two in agreement. Advance gathers frame
 * time and spends it in fixed steps; each step copies changed node poses into bodies, lets Box2D
 * simulate, writes moved bodies back to their nodes and then calls Deliver. A BodyEntry ties a
 * node to a body, either for a Rigidbody2D or for a collider with no rigidbody on or above it.
 * Node change stamps decide which entries a step looks at. A collider changes body by going
 * through DetachCollider and then AttachCollider.
 */
#include "framework/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/app/App.h"
#include "framework/log/Log.h"
#include "framework/physics/Collider2D.h"
#include "framework/physics/ContactListener.h"
#include "framework/physics/PhysicsInternal.h"
#include "framework/physics/Rigidbody2D.h"

namespace fw {

using detail::BodyEntry;
using detail::ColliderOf;
using detail::FromB2;
using detail::ParentFrame;
using detail::ShapeData;
using detail::ShapeXf;
using detail::ToB2;

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
constexpr float kRadToDeg = 180.f / 3.14159265358979323846f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kMinRadius = b2_linearSlop;      // smallest circle handed to Box2D
constexpr float kMinPolygonArea = 1e-6f;         // square world units
constexpr std::uint64_t kDetachedChain = ~0ull;  // collider no longer under its body's node

// Dynamic leaves the switch instead of returning, so a value outside the three enumerators also
// gives a dynamic body.
b2BodyType ToB2(BodyType2D t) {
    switch (t) {
        case BodyType2D::Static:
            return b2_staticBody;
        case BodyType2D::Kinematic:
            return b2_kinematicBody;
        case BodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// Maps the parent's origin and unit axes to world space, so ex and ey carry the rotation, scale
// and skew of the whole chain above. With no parent the frame keeps its default members.
ParentFrame ComputeFrame(const Node* parent) {
    ParentFrame f;
    f.parent = parent;
    f.valid = true;
    if (parent) {
        f.origin = parent->LocalToWorld({0.f, 0.f});
        f.ex = parent->LocalToWorld({1.f, 0.f}) - f.origin;
        f.ey = parent->LocalToWorld({0.f, 1.f}) - f.origin;
        f.rotation = parent->WorldRotation();
        f.scale = parent->WorldScale();
    }
    // Determinant of the two axes: ex = (2, 0) and ey = (0, 3) give 6, so invDet is 1/6. A parent
    // flattened on an axis gives 0, and invDet then stays 0 instead of becoming infinite.
    float det = f.ex.x * f.ey.y - f.ex.y * f.ey.x;
    f.invDet = det != 0.f ? 1.f / det : 0.f;
    return f;
}

// Xor, then multiply: the result depends on the order of the values as well as on the values, so
// callers must mix them in a fixed order.
void Mix(std::uint64_t& h, std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
}

// Hashes the exact bits, without rounding: the smallest change of a float changes what is mixed
// in, and 0 and -0 count as different.
void MixFloat(std::uint64_t& h, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Mix(h, bits);
}

// A polygon's mass at density 1 equals its area, so Box2D does the sum; UpdateMass divides the
// body's mass by these areas.
float ShapeArea(const b2Shape* shape) {
    if (shape->GetType() == b2Shape::e_circle) {
        float r = shape->m_radius;
        return kPi * r * r;
    }
    b2MassData md;
    shape->ComputeMass(&md, 1.f);
    return md.mass;
}

// Makes a Box2D polygon from a convex outline, or a tiny box at its centre when Box2D would
// reject it (its asserts are live): points closer than its weld distance or no area, as a
// collider scaled to nearly zero has while it grows in.
void MakePolygon(const ShapeData& d, b2PolygonShape& out) {
    b2Vec2 kept[b2_maxPolygonVertices];
    int n = 0;
    Vec2 centre;
    for (int i = 0; i < d.count; ++i) {
        centre += d.points[i];
    }
    centre = d.count > 0 ? centre / static_cast<float>(d.count) : Vec2{};
    // The test below compares with weld * weld * 4, which is b2_linearSlop squared: a point nearer
    // than one slop to a point already kept is dropped, and the earlier one stays.
    const float weld = 0.5f * b2_linearSlop;
    for (int i = 0; i < d.count && n < b2_maxPolygonVertices; ++i) {
        b2Vec2 v = ToB2(d.points[i]);
        bool unique = true;
        for (int j = 0; j < n; ++j) {
            if (b2DistanceSquared(v, kept[j]) < weld * weld * 4.f) {
                unique = false;
                break;
            }
        }
        if (unique) {
            kept[n++] = v;
        }
    }
    // Shoelace sum, which is twice the signed area: a unit square gives 2 or -2 by its winding,
    // and 1 after fabs and halving. Either winding passes, since Set builds its own hull.
    float area = 0.f;
    for (int i = 0; i < n; ++i) {
        const b2Vec2& a = kept[i];
        const b2Vec2& b = kept[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (n >= 3 && std::fabs(area) * 0.5f > kMinPolygonArea) {
        out.Set(kept, n);
        return;
    }
    out.SetAsBox(b2_linearSlop, b2_linearSlop, ToB2(centre), 0.f);
}

// Whether someone other than the world changed the node of a body, a parent of it (the newest
// stamp up the parent's chain is parentStamp) or a collider node below it since the last sync.
inline bool EntryChanged(const BodyEntry& e, std::uint64_t parentStamp) {
    const std::uint64_t since = e.syncedAt;
    if (!e.frame.valid || parentStamp > since) {
        return true;
    }
    // The world's own write to a node raises its stamp too. With syncedAt 100 and a write-back
    // stamped 105, own equals writtenStamp and does not count; a later move by game code stamped
    // 110 does.
    const std::uint64_t own = e.node->ChangeStamp();
    if (own > since && own != e.writtenStamp) {
        return true;
    }
    for (const Collider2D* c : e.colliders) {
        // Climbs from the collider's node to the body's node. A collider on the body's own node
        // skips the loop, as that stamp was tested above.
        for (const Node* n = c->GetNode(); n != e.node; n = n->Parent()) {
            if (!n || n->ChangeStamp() > since) {
                return true;  // a collider node below the body moved, or left it
            }
        }
    }
    return false;
}

// Wakes the non-static bodies whose fixtures the query reports. Returning true keeps the query
// going; false would end it at the first fixture.
class WakeQuery final : public b2QueryCallback {
public:
    bool ReportFixture(b2Fixture* fixture) override {
        b2Body* b = fixture->GetBody();
        if (b->GetType() != b2_staticBody) {
            b->SetAwake(true);
        }
        return true;
    }
};

}  // namespace

// The world constructed last; an older world being destroyed leaves it alone.
PhysicsWorld* PhysicsWorld::s_Current = nullptr;

// Box2D calls this during the step (and when bodies or fixtures die); it only records.
class PhysicsWorld::ContactRecorder final : public b2ContactListener {
public:
    explicit ContactRecorder(PhysicsWorld& world) : m_World(world) {}
    void BeginContact(b2Contact* contact) override { m_World.OnBeginContact(contact); }
    void EndContact(b2Contact* contact) override { m_World.OnEndContact(contact); }

private:
    PhysicsWorld& m_World;
};

// Repairs the settings before using them: a step that is zero, negative or NaN becomes 1/60 s (the
// negated test catches NaN), and at least one step per frame is allowed, or time would never be
// spent.
PhysicsWorld::PhysicsWorld(const PhysicsWorldDef& def) : m_Def(def) {
    if (!(m_Def.fixedStep > 0.f)) {
        m_Def.fixedStep = 1.f / 60.f;
    }
    m_Def.maxStepsPerFrame = std::max(1, m_Def.maxStepsPerFrame);
    m_World = std::make_unique<b2World>(ToB2(m_Def.gravity));
    m_World->SetAllowSleeping(m_Def.allowSleep);
    m_Recorder = std::make_unique<ContactRecorder>(*this);
    m_World->SetContactListener(m_Recorder.get());
    // Fixtures built from here on read the current matrix, so SyncBodies has to refilter them only
    // after a later change of the version.
    m_FilterVersion = m_Layers.Version();
    s_Current = this;
}

PhysicsWorld::~PhysicsWorld() {
    Detach();
    if (s_Current == this) {
        s_Current = nullptr;
    }
    // Components may outlive the world: cut their links; Box2D frees the bodies with b2World.
    m_World->SetContactListener(nullptr);
    for (auto& e : m_Entries) {
        for (Collider2D* c : e->colliders) {
            c->m_Fixtures.clear();
            c->m_Owner = nullptr;
            c->m_World = nullptr;
            c->m_OwnsStaticBody = false;
        }
        if (e->rigidbody) {
            e->rigidbody->m_Entry = nullptr;
            e->rigidbody->m_World = nullptr;
        }
    }
}

PhysicsWorld* PhysicsWorld::Current() {
    return s_Current;
}

// Detaches first, so attaching again moves the world to the new app instead of leaving it stepped
// by two stages. The stage captures this, which is why the destructor calls Detach too.
void PhysicsWorld::Attach(App& app) {
    Detach();
    m_App = &app;
    m_StageHandle = app.AddStage(FrameStage::Physics, "physics",
                                 [this](const FrameTime& t) { Advance(t.deltaTime); });
}

void PhysicsWorld::Detach() {
    if (m_App) {
        // An app that already went away took its stages with it.
        if (App::Current() == m_App) {
            m_App->RemoveStage(m_StageHandle);
        }
        m_App = nullptr;
        m_StageHandle = 0;
    }
}

// Turns uneven frame times into fixed steps and carries the rest over. With a step of 1/60 s, a
// frame of 0.04 s runs two steps and leaves about 0.0067 s for the next one. Zero, negative and
// NaN times are ignored, so a paused game does not step.
void PhysicsWorld::Advance(float gameSeconds) {
    if (!(gameSeconds > 0.f)) {
        return;
    }
    m_Accumulator += gameSeconds;
    const double step = m_Def.fixedStep;
    // Frame times are floats: allow a hair of slack so 60 frames of 1/60 s make 60 steps.
    const double slack = step * 1e-4;
    int steps = 0;
    while (m_Accumulator + slack >= step && steps < m_Def.maxStepsPerFrame) {
        Step(m_Def.fixedStep);
        m_Accumulator -= step;
        ++steps;
    }
    // Reached with a full step left only when maxStepsPerFrame stopped the loop: with a limit of
    // 5, a frame of 0.5 s runs 5 steps of 1/60 s and the remaining 0.417 s are dropped.
    if (m_Accumulator >= step) {
        m_Accumulator = 0.0;  // too far behind: drop the time rather than spiral
    }
}

// One whole step, refused while another is running or events are being delivered, since both work
// on the bodies and pairs that a nested step would change.
void PhysicsWorld::Step(float dt) {
    if (m_InStep || m_Delivering) {
        Log::Warning("PhysicsWorld: Step called from a physics callback; ignored");
        return;
    }
    if (!(dt > 0.f)) {
        return;
    }
    // The order matters: game moves must reach the bodies before Box2D runs, and Deliver comes
    // after SyncToNodes so that the nodes already hold the new poses by then.
    SyncFromNodes(dt);
    ++m_StepIndex;
    m_InStep = true;
    m_World->Step(dt, m_Def.velocityIterations, m_Def.positionIterations);
    m_InStep = false;
    SyncToNodes();
    Deliver();
}

Vec2 PhysicsWorld::Gravity() const {
    return FromB2(m_World->GetGravity());
}

// An unchanged value returns early, so setting gravity every frame does not keep a resting pile
// awake. After a real change the dynamic bodies are woken, because Box2D applies no gravity to
// sleeping ones.
void PhysicsWorld::SetGravity(Vec2 gravity) {
    if (FromB2(m_World->GetGravity()) == gravity) {
        return;
    }
    m_World->SetGravity(ToB2(gravity));
    for (BodyEntry* e : m_Active) {
        if (e->body->GetType() == b2_dynamicBody) {
            e->body->SetAwake(true);
        }
    }
}

// Counts only pairs that still have a contact; m_Pairs may also hold entries whose contact is
// null.
std::size_t PhysicsWorld::TouchingPairCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_Pairs.begin(), m_Pairs.end(), [](const Pair& p) { return p.contact != nullptr; }));
}

// ---------------------------------------------------------------------------------------------
// Bodies

BodyEntry* PhysicsWorld::CreateEntry(Node& node, Rigidbody2D* rb, Collider2D* staticOwner) {
    // Builds the body from the node's current pose. With rb null the result is a static body for
    // staticOwner. The entry lives on the heap because Box2D, m_Active and the components keep its
    // address while m_Entries grows and reorders.
    auto owned = std::make_unique<BodyEntry>();
    BodyEntry* e = owned.get();
    e->node = &node;
    e->rigidbody = rb;
    e->staticOwner = staticOwner;
    e->frame = ComputeFrame(node.Parent());
    Vec3 lp = node.LocalPosition();
    e->localPos = {lp.x, lp.y};
    e->localRot = node.LocalRotation();
    e->worldScale = node.WorldScale();

    b2BodyDef bd;
    bd.position = ToB2(e->frame.ToWorld(e->localPos));
    bd.angle = (e->frame.rotation + e->localRot) * kDegToRad;
    bd.userData.pointer = reinterpret_cast<std::uintptr_t>(e);
    if (rb) {
        const Rigidbody2DDef& d = rb->m_Def;
        bd.type = ToB2(d.type);
        bd.gravityScale = d.gravityScale;
        bd.linearDamping = d.linearDrag;
        bd.angularDamping = d.angularDrag;
        bd.linearVelocity = ToB2(d.velocity);
        bd.angularVelocity = d.angularVelocity * kDegToRad;
        bd.fixedRotation = d.fixedRotation;
        bd.bullet = d.bullet;
        bd.allowSleep = d.allowSleep;
        bd.enabled = rb->ShouldSimulate();
    } else {
        bd.type = b2_staticBody;
        bd.enabled = true;
    }
    e->body = m_World->CreateBody(&bd);
    e->lastPos = e->body->GetPosition();
    e->lastAngle = e->body->GetAngle();
    // The pose was read just now, so changes stamped up to this point need no sync.
    e->syncedAt = Node::ChangeClock();
    e->entryIndex = m_Entries.size();
    m_Entries.push_back(std::move(owned));
    // An entry is in m_Active exactly while its body is enabled, and activeIndex is -1 otherwise;
    // SetEntryEnabled and DestroyEntry keep to this.
    if (bd.enabled) {
        e->activeIndex = static_cast<std::ptrdiff_t>(m_Active.size());
        m_Active.push_back(e);
    }
    UpdateMass(*e);
    return e;
}

// Removes the entry from m_Moves and m_Active before it is freed, so no list is left with a
// dangling pointer. The caller must clear the component's own link to it.
void PhysicsWorld::DestroyEntry(BodyEntry* e) {
    CancelMove(*e);
    if (e->activeIndex >= 0) {
        BodyEntry* last = m_Active.back();
        // Swap with the last entry and pop, which avoids shifting the list. It also works when e
        // is the last one, because its index is set to -1 only afterwards.
        m_Active[static_cast<std::size_t>(e->activeIndex)] = last;
        last->activeIndex = e->activeIndex;
        m_Active.pop_back();
        e->activeIndex = -1;
    }
    m_World->DestroyBody(e->body);
    e->body = nullptr;
    // Copied out first: when e is not the last entry, the move assignment below already frees it,
    // and e must not be read after that.
    std::size_t idx = e->entryIndex;
    if (idx + 1 != m_Entries.size()) {
        m_Entries[idx] = std::move(m_Entries.back());
        m_Entries[idx]->entryIndex = idx;
    }
    m_Entries.pop_back();  // frees e
}

BodyEntry* PhysicsWorld::EnsureBody(Rigidbody2D& rb) {
    if (rb.m_Entry) {
        return rb.m_Entry;
    }
    BodyEntry* e = CreateEntry(*rb.GetNode(), &rb, nullptr);
    // The link must be set before AdoptColliders runs: AttachCollider calls EnsureBody for this
    // same rigidbody and has to get this entry back, not create a second one.
    rb.m_Entry = e;
    rb.m_World = this;
    AdoptColliders(*e);
    return e;
}

// Switches a body on or off without destroying it, so its fixtures survive. The early return also
// protects m_Active from a double insert or a removal with index -1.
void PhysicsWorld::SetEntryEnabled(BodyEntry& e, bool enabled) {
    if (e.body->IsEnabled() == enabled) {
        return;
    }
    if (!enabled) {
        // A pending move is dropped, or the next step would still carry the disabled body to its
        // target.
        CancelMove(e);
        e.body->SetEnabled(false);  // ends its contacts: exits go to the partners
        BodyEntry* last = m_Active.back();
        m_Active[static_cast<std::size_t>(e.activeIndex)] = last;
        last->activeIndex = e.activeIndex;
        m_Active.pop_back();
        e.activeIndex = -1;
        return;
    }
    e.body->SetEnabled(true);
    e.activeIndex = static_cast<std::ptrdiff_t>(m_Active.size());
    m_Active.push_back(&e);
    e.frame.valid = false;  // the node may have moved meanwhile
    SyncEntryNow(e);
    if (e.body->GetType() != b2_staticBody) {
        e.body->SetAwake(true);
    }
}

// Syncs one entry outside a step. SyncEntryFromNode walks e.colliders and so cannot detach from
// it; it queues colliders that need another body in m_Rehome, and they are moved here after the
// walk.
void PhysicsWorld::SyncEntryNow(BodyEntry& e) {
    SyncEntryFromNode(e, ComputeFrame(e.node->Parent()));
    for (std::size_t i = 0; i < m_Rehome.size(); ++i) {
        Collider2D* c = m_Rehome[i];
        DetachCollider(*c);
        if (c->Enabled() && c->GetNode()->ActiveInHierarchy()) {
            AttachCollider(*c);
        }
    }
    m_Rehome.clear();
}

// Brings the body to the node's pose, then refreshes each collider whose layer, scale or place
// below the body has changed. f must be the frame of the node's present parent.
void PhysicsWorld::SyncEntryFromNode(BodyEntry& e, const ParentFrame& f) {
    Node* n = e.node;
    Vec3 lp = n->LocalPosition();
    float lr = n->LocalRotation();
    if (!f.SameAs(e.frame) || lp.x != e.localPos.x || lp.y != e.localPos.y || lr != e.localRot) {
        // Game code moved the node (or a parent): the body jumps there, keeping its velocity.
        e.frame = f;
        e.localPos = {lp.x, lp.y};
        e.localRot = lr;
        b2Vec2 wp = ToB2(f.ToWorld(e.localPos));
        float angle = (f.rotation + lr) * kDegToRad;
        // The parent and the local pose can change and still give the same world pose, as when a
        // node is re-parented in place; then the body is neither moved nor woken.
        if (wp != e.body->GetPosition() || angle != e.body->GetAngle()) {
            e.body->SetTransform(wp, angle);
            if (e.body->GetType() == b2_staticBody) {
                WakeOverlapping(e.body);
            } else {
                e.body->SetAwake(true);
            }
        }
        e.lastPos = e.body->GetPosition();
        e.lastAngle = e.body->GetAngle();
    }
    Vec2 ls = n->LocalScale();
    // Scale is not part of a Box2D transform, so it is built into the shapes, and a new scale
    // marks the colliders below as dirty.
    e.worldScale = {f.scale.x * ls.x, f.scale.y * ls.y};
    for (Collider2D* c : e.colliders) {
        const Node* cn = c->GetNode();
        if (cn->Layer() != c->m_FilterLayer) {
            ApplyFilter(*c);
        }
        bool dirty = c->m_BuiltScale != e.worldScale;
        if (cn != n && cn->Parent() == n) {
            // A direct child (a fruit's hammer target): compare its pose field by field.
            Collider2D::ChildPose pose{n, cn->LocalPosition(), cn->LocalRotation(),
                                       cn->LocalScale()};
            dirty = dirty || !(pose == c->m_ChildPose);
        } else if (cn != n) {
            // Deeper nodes are compared by one hash of the whole chain rather than by a stored
            // pose per level.
            std::uint64_t key = ChainKey(*c, e);
            if (key == kDetachedChain) {
                m_Rehome.push_back(c);
                continue;
            }
            dirty = dirty || key != c->m_ChainKey;
        } else if (c->m_OwnsStaticBody && cn->Parent() != c->m_AttachParent) {
            m_Rehome.push_back(c);  // re-parented: a rigidbody above may own it now
            continue;
        }
        if (dirty) {
            BuildFixtures(*c, true);
        }
    }
    // Stamped last, after all the node values above have been read, so EntryChanged reports only
    // later changes.
    e.syncedAt = Node::ChangeClock();
}

// Spreads the rigidbody's mass by area with one density. Mass 2 over solid areas 3 and 1 gives
// density 0.5, so the shapes weigh 1.5 and 0.5. It must run again whenever fixtures or their sizes
// change.
void PhysicsWorld::UpdateMass(BodyEntry& e) {
    if (!e.rigidbody || e.body->GetType() != b2_dynamicBody) {
        return;
    }
    // Solid colliders carry the body's mass; a body with triggers only spreads it over those.
    float solid = 0.f, trigger = 0.f;
    for (Collider2D* c : e.colliders) {
        for (b2Fixture* f : c->m_Fixtures) {
            (f->IsSensor() ? trigger : solid) += ShapeArea(f->GetShape());
        }
    }
    const bool byTriggers = solid <= 0.f;
    const float total = byTriggers ? trigger : solid;
    const float mass = e.rigidbody->m_Def.mass;
    // With no area to divide by, the mass is set directly at the body's origin. Zero inertia means
    // that torques and contacts do not turn the body.
    if (total <= 0.f) {
        for (Collider2D* c : e.colliders) {
            for (b2Fixture* f : c->m_Fixtures) {
                f->SetDensity(0.f);
            }
        }
        b2MassData md;
        md.mass = mass;
        md.center.SetZero();
        md.I = 0.f;
        e.body->SetMassData(&md);
        return;
    }
    const float density = mass / total;
    for (Collider2D* c : e.colliders) {
        for (b2Fixture* f : c->m_Fixtures) {
            // Box2D counts sensors in the mass as well, so whichever kind does not carry it gets
            // density 0.
            f->SetDensity(f->IsSensor() == byTriggers ? density : 0.f);
        }
    }
    e.body->ResetMassData();
}

void PhysicsWorld::WakeOverlapping(b2Body* body) {
    // A static shape that moves or appears must wake sleepers it overlaps, or their contacts
    // with it are never updated.
    if (!body->IsEnabled()) {
        return;
    }
    bool any = false;
    // The box stays unset until the first fixture; combining with it earlier would mix in garbage.
    // One box spans the fixtures, so a body lying between two distant ones is woken too, which
    // costs only a little work.
    b2AABB box;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB a;
            f->GetShape()->ComputeAABB(&a, body->GetTransform(), i);
            if (any) {
                box.Combine(a);
            } else {
                box = a;
                any = true;
            }
        }
    }
    if (any) {
        WakeQuery q;
        m_World->QueryAABB(&q, box);
    }
}

void PhysicsWorld::CancelMove(BodyEntry& e) {
    if (!e.hasMove) {
        return;
    }
    e.hasMove = false;
    m_Moves.erase(std::remove(m_Moves.begin(), m_Moves.end(), &e), m_Moves.end());
}

// Creates the body on first use. A body that CreateEntry has just made is already enabled, so the
// second call then does nothing.
void PhysicsWorld::RigidbodyEnabled(Rigidbody2D& rb) {
    if (!rb.ShouldSimulate()) {
        if (rb.m_Entry) {
            SetEntryEnabled(*rb.m_Entry, false);
        }
        return;
    }
    BodyEntry* e = EnsureBody(rb);
    SetEntryEnabled(*e, true);
}

// The entry and its colliders stay attached, ready for RigidbodyEnabled to switch them on again.
void PhysicsWorld::RigidbodyDisabled(Rigidbody2D& rb) {
    if (rb.m_Entry) {
        SetEntryEnabled(*rb.m_Entry, false);
    }
}

void PhysicsWorld::RigidbodyDetached(Rigidbody2D& rb) {
    BodyEntry* e = rb.m_Entry;
    if (!e) {
        return;
    }
    // Makes FindRigidbody pass over this rigidbody, which may still be on its node; otherwise the
    // colliders would attach to it again. The list is copied because DetachCollider erases from
    // the original.
    rb.m_Dying = true;
    // Its colliders fall back to the next rigidbody above, or become static.
    std::vector<Collider2D*> orphans = e->colliders;
    for (Collider2D* c : orphans) {
        DetachCollider(*c);
    }
    DestroyEntry(e);
    rb.m_Entry = nullptr;
    rb.m_World = nullptr;
    for (Collider2D* c : orphans) {
        if (c->Enabled() && c->GetNode()->ActiveInHierarchy()) {
            AttachCollider(*c);
        }
    }
}

void PhysicsWorld::RigidbodyChanged(Rigidbody2D& rb) {
    BodyEntry* e = rb.m_Entry;
    if (!e) {
        return;
    }
    b2Body* b = e->body;
    b2BodyType type = ToB2(rb.m_Def.type);
    if (b->GetType() != type) {
        b->SetType(type);  // re-creates its contacts: pairs end and begin again
    }
    // SetType and SetFixedRotation make Box2D recompute the mass from the fixture densities, so
    // UpdateMass has to follow both of them. It also picks up a new mass value.
    b->SetFixedRotation(rb.m_Def.fixedRotation);
    UpdateMass(*e);
    if (type != b2_staticBody) {
        b->SetAwake(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Colliders

Rigidbody2D* PhysicsWorld::FindRigidbody(const Node* node) const {
    // The search starts at the node itself, so a rigidbody beside the collider wins over one
    // further up.
    for (const Node* n = node; n; n = n->Parent()) {
        if (Rigidbody2D* rb = n->GetComponent<Rigidbody2D>(); rb && !rb->m_Dying) {
            return rb;
        }
    }
    return nullptr;
}

// A collider that already has an owner is left alone, which keeps it from being listed twice when
// this is called again.
void PhysicsWorld::ColliderEnabled(Collider2D& c) {
    if (c.m_Owner || !c.Enabled() || !c.GetNode() || !c.GetNode()->ActiveInHierarchy()) {
        return;
    }
    AttachCollider(c);
}

void PhysicsWorld::ColliderDisabled(Collider2D& c) {
    DetachCollider(c);
}

// Finds the body for a collider that has none yet: the nearest rigidbody's, or a static body of
// its own at its node. A rigidbody without a body gets one here.
void PhysicsWorld::AttachCollider(Collider2D& c) {
    Node* node = c.GetNode();
    BodyEntry* e = nullptr;
    if (Rigidbody2D* rb = FindRigidbody(node)) {
        e = EnsureBody(*rb);
        c.m_OwnsStaticBody = false;
    } else {
        e = CreateEntry(*node, nullptr, &c);
        c.m_OwnsStaticBody = true;
    }
    c.m_Owner = e;
    c.m_World = this;
    c.m_AttachParent = node->Parent();
    c.m_ListenerEpoch = 0;
    e->colliders.push_back(&c);
    c.m_ColliderIndex = m_Colliders.size();
    m_Colliders.push_back(&c);
    // In-place building is ruled out, because only the creating branch sets filter, friction and
    // user data.
    BuildFixtures(c, false);
}

// Undoes AttachCollider and can be called on a collider without an owner. If the collider had its
// own static body, that entry is freed here, so pointers to it are dead afterwards.
void PhysicsWorld::DetachCollider(Collider2D& c) {
    BodyEntry* e = c.m_Owner;
    if (!e) {
        c.m_World = nullptr;
        return;
    }
    // Goes first, as DestroyFixtures reaches the body through m_Owner, which is cleared further
    // down.
    DestroyFixtures(c);
    e->colliders.erase(std::remove(e->colliders.begin(), e->colliders.end(), &c),
                       e->colliders.end());
    std::size_t idx = c.m_ColliderIndex;
    m_Colliders[idx] = m_Colliders.back();
    m_Colliders[idx]->m_ColliderIndex = idx;
    m_Colliders.pop_back();
    c.m_Owner = nullptr;
    c.m_World = nullptr;
    c.m_FilterLayer = -1;
    c.m_Listeners.clear();
    c.m_ListenerEpoch = 0;
    c.m_ListenerEvents = 0;
    if (c.m_OwnsStaticBody) {
        c.m_OwnsStaticBody = false;
        DestroyEntry(e);
    } else {
        UpdateMass(*e);
    }
}

void PhysicsWorld::AdoptColliders(BodyEntry& e) {
    // A rigidbody that appears above live colliders takes them over from their static bodies
    // (or from a rigidbody further up).
    m_Scan.clear();
    e.node->GetComponentsInChildren<Collider2D>(m_Scan);
    std::vector<Collider2D*> moving;
    for (Collider2D* c : m_Scan) {
        // Takes only colliders whose nearest rigidbody is this one; those under a closer rigidbody
        // stay there. Colliders without an owner are skipped and find their body when they are
        // enabled.
        if (c->m_Owner && c->m_Owner != &e && FindRigidbody(c->GetNode()) == e.rigidbody) {
            moving.push_back(c);
        }
    }
    for (Collider2D* c : moving) {
        DetachCollider(*c);
        AttachCollider(*c);
    }
}

// Gives the transform from the collider's node space to the body's frame, where position and
// rotation belong to the body but scale does not.
ShapeXf PhysicsWorld::MakeShapeXf(const Collider2D& c, const BodyEntry& e) const {
    ShapeXf xf;
    const Node* cn = c.GetNode();
    Vec2 ws = cn->WorldScale();
    // A circle cannot become an ellipse, so the larger axis decides: scale (2, -3) gives 3.
    xf.radiusScale = std::max(std::fabs(ws.x), std::fabs(ws.y));
    if (cn == e.node) {
        xf.col0 = {ws.x, 0.f};
        xf.col1 = {0.f, ws.y};
        return xf;
    }
    // A collider on a child node: its node space seen from the body's frame.
    Vec2 o = cn->LocalToWorld({0.f, 0.f});
    Vec2 ex = cn->LocalToWorld({1.f, 0.f}) - o;
    Vec2 ey = cn->LocalToWorld({0.f, 1.f}) - o;
    Vec2 bp = e.node->WorldPosition().XY();
    float br = e.node->WorldRotation() * kDegToRad;
    float cs = std::cos(br), sn = std::sin(br);
    // Rotates by the negative body angle. With the body at 90 degrees, a child 2 units above it in
    // the world, (0, 2), lands at (2, 0) in the body's frame.
    auto inv = [cs, sn](Vec2 v) { return Vec2{cs * v.x + sn * v.y, -sn * v.x + cs * v.y}; };
    xf.col0 = inv(ex);
    xf.col1 = inv(ey);
    xf.t = inv(o - bp);
    return xf;
}

// Hashes the parent link and local pose of each node from the collider's up to, but not including,
// the body's. Meeting the root first means that the collider has left the body.
std::uint64_t PhysicsWorld::ChainKey(const Collider2D& c, const BodyEntry& e) const {
    std::uint64_t h = 1469598103934665603ull;
    for (const Node* n = c.GetNode(); n != e.node; n = n->Parent()) {
        if (!n) {
            return kDetachedChain;
        }
        Mix(h, reinterpret_cast<std::uintptr_t>(n->Parent()));
        Vec3 p = n->LocalPosition();
        Vec2 s = n->LocalScale();
        MixFloat(h, p.x);
        MixFloat(h, p.y);
        MixFloat(h, n->LocalRotation());
        MixFloat(h, s.x);
        MixFloat(h, s.y);
    }
    // Keeps a real hash from being taken for the detached marker.
    return h == kDetachedChain ? h - 1 : h;
}

// Makes the fixtures match the collider's present shapes, reusing them if allowed and otherwise
// replacing them. m_Shapes is a shared scratch list, refilled at each call.
void PhysicsWorld::BuildFixtures(Collider2D& c, bool allowInPlace) {
    BodyEntry& e = *c.m_Owner;
    b2Body* body = e.body;
    m_Shapes.clear();
    c.BuildShapes(MakeShapeXf(c, e), m_Shapes);
    // Remembers what the shapes were built from; SyncEntryFromNode compares with these values to
    // tell whether a rebuild is due.
    c.m_BuiltScale = e.node->WorldScale();
    c.m_ChainKey = ChainKey(c, e);
    const Node* cn = c.GetNode();
    c.m_ChildPose = {cn->Parent(), cn->LocalPosition(), cn->LocalRotation(), cn->LocalScale()};

    bool inPlace = allowInPlace && c.m_Fixtures.size() == m_Shapes.size();
    // Box2D cannot change a fixture's shape type, so each old fixture must be the same kind,
    // circle or polygon, as the new shape at its index.
    for (std::size_t i = 0; inPlace && i < m_Shapes.size(); ++i) {
        bool circle = c.m_Fixtures[i]->GetType() == b2Shape::e_circle;
        inPlace = circle == (m_Shapes[i].type == ShapeData::Type::Circle);
    }
    if (inPlace) {
        // Same kinds of shapes: change them in place, so touching pairs stay touching instead
        // of ending and beginning again at every frame of a scale animation.
        for (std::size_t i = 0; i < m_Shapes.size(); ++i) {
            const ShapeData& d = m_Shapes[i];
            b2Shape* shape = c.m_Fixtures[i]->GetShape();
            if (d.type == ShapeData::Type::Circle) {
                auto* circle = static_cast<b2CircleShape*>(shape);
                circle->m_p = ToB2(d.center);
                circle->m_radius = std::max(kMinRadius, d.radius);
            } else {
                MakePolygon(d, *static_cast<b2PolygonShape*>(shape));
            }
        }
        UpdateMass(e);
        // Re-setting the pose refits the broad-phase proxies to the new shapes.
        body->SetTransform(body->GetPosition(), body->GetAngle());
    } else {
        DestroyFixtures(c);
        int layer = c.GetNode()->Layer();
        int used = layer >= 0 && layer < PhysicsLayers::kMaxLayers ? layer : 0;
        b2FixtureDef fd;
        fd.friction = c.m_Friction;
        fd.restitution = c.m_Bounciness;
        fd.isSensor = c.m_IsTrigger;
        // UpdateMass assigns the real densities once all the fixtures exist, as they depend on the
        // total area.
        fd.density = 0.f;
        // One bit per layer: layer 3 gives 0x0008.
        fd.filter.categoryBits = static_cast<std::uint16_t>(1u << used);
        fd.filter.maskBits = m_Layers.CollisionMask(used);
        fd.userData.pointer = reinterpret_cast<std::uintptr_t>(&c);
        for (const ShapeData& d : m_Shapes) {
            if (d.type == ShapeData::Type::Circle) {
                b2CircleShape s;
                s.m_p = ToB2(d.center);
                s.m_radius = std::max(kMinRadius, d.radius);
                // A local shape is enough, because CreateFixture makes its own copy.
                fd.shape = &s;
                c.m_Fixtures.push_back(body->CreateFixture(&fd));
            } else {
                b2PolygonShape s;
                MakePolygon(d, s);
                fd.shape = &s;
                c.m_Fixtures.push_back(body->CreateFixture(&fd));
            }
        }
        if (used != layer && !c.m_LayerWarned) {
            c.m_LayerWarned = true;
            Log::Warning("Collider2D on '" + c.GetNode()->Path() + "': layer " +
                         std::to_string(layer) + " is outside 0..15; using layer 0");
        }
        // Stores the node's layer, not the one used. For a node on layer 20 that means 20, so the
        // next sync sees no difference and does not refilter it again.
        c.m_FilterLayer = layer;
        UpdateMass(e);
    }
    if (body->GetType() == b2_staticBody) {
        WakeOverlapping(body);
    } else {
        body->SetAwake(true);
    }
}

void PhysicsWorld::DestroyFixtures(Collider2D& c) {
    if (c.m_Fixtures.empty()) {
        return;
    }
    // Box2D wakes the partners of the touching contacts it destroys.
    b2Body* body = c.m_Owner->body;
    for (b2Fixture* f : c.m_Fixtures) {
        body->DestroyFixture(f);  // ends its touching pairs: exits go to the partners
    }
    c.m_Fixtures.clear();
}

void PhysicsWorld::ApplyFilter(Collider2D& c) {
    int layer = c.GetNode()->Layer();
    int used = layer >= 0 && layer < PhysicsLayers::kMaxLayers ? layer : 0;
    if (used != layer && !c.m_LayerWarned) {
        c.m_LayerWarned = true;
        Log::Warning("Collider2D on '" + c.GetNode()->Path() + "': layer " + std::to_string(layer) +
                     " is outside 0..15; using layer 0");
    }
    b2Filter filter;
    filter.categoryBits = static_cast<std::uint16_t>(1u << used);
    filter.maskBits = m_Layers.CollisionMask(used);
    // Group 0 leaves the decision to the category and mask bits; Box2D then needs both fixtures to
    // accept each other.
    filter.groupIndex = 0;
    for (b2Fixture* f : c.m_Fixtures) {
        f->SetFilterData(filter);
    }
    c.m_FilterLayer = layer;
    if (!c.m_Fixtures.empty()) {
        // Refiltering alone finds newly allowed pairs a step late; re-setting the pose makes
        // the next step look for them first.
        b2Body* b = c.m_Owner->body;
        b->SetTransform(b->GetPosition(), b->GetAngle());
        if (b->GetType() != b2_staticBody) {
            b->SetAwake(true);
        } else {
            WakeOverlapping(b);
        }
    }
}

void PhysicsWorld::ColliderShapeChanged(Collider2D& c) {
    if (c.m_Owner) {
        BuildFixtures(c, true);
    }
}

// Unlike ColliderShapeChanged, this always creates new fixtures, so settings that the in-place
// path leaves alone, such as the trigger flag, take effect. Touching pairs end and begin again.
void PhysicsWorld::ColliderRebuild(Collider2D& c) {
    if (c.m_Owner) {
        BuildFixtures(c, false);
    }
}

void PhysicsWorld::ColliderMaterialChanged(Collider2D& c) {
    if (!c.m_Owner) {
        return;
    }
    for (b2Fixture* f : c.m_Fixtures) {
        f->SetFriction(c.m_Friction);
        f->SetRestitution(c.m_Bounciness);
    }
    // Touching pairs mixed the old values when they began.
    for (b2ContactEdge* ce = c.m_Owner->body->GetContactList(); ce; ce = ce->next) {
        // The list holds the contacts of the whole body, so those of its other colliders are
        // passed over.
        if (ColliderOf(ce->contact->GetFixtureA()) == &c ||
            ColliderOf(ce->contact->GetFixtureB()) == &c) {
            ce->contact->ResetFriction();
            ce->contact->ResetRestitution();
        }
    }
}

void PhysicsWorld::ColliderRefilter(Collider2D& c) {
    if (c.m_Owner) {
        ApplyFilter(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Step

void PhysicsWorld::SyncBodies() {
    // A changed layer matrix affects every attached collider, even where no node moved, so this
    // check stands outside the clock test below.
    if (m_Layers.Version() != m_FilterVersion) {
        m_FilterVersion = m_Layers.Version();
        for (Collider2D* c : m_Colliders) {
            ApplyFilter(*c);
        }
    }
    // Only bodies whose nodes someone else changed since they were synced follow them; when no
    // node holding a body or collider (on it or below it) changed since the last step, none has
    // to be looked at, however many other nodes (a tweened button) did.
    if (Node::WatchedChangeClock() != m_SyncedClock) {
        // Bodies share few parents (a board's fruits, a level's walls): a small cache keeps
        // the newest stamp up each parent's chain, and its world frame once one is needed.
        struct ParentInfo {
            const Node* parent = nullptr;
            std::uint64_t chainStamp = 0;
            bool hasFrame = false;
            ParentFrame frame;
        };
        constexpr int kParentCache = 4;
        ParentInfo parents[kParentCache];
        int cached = 0, nextSlot = 0;
        ParentInfo* last = nullptr;
        for (std::size_t i = 0; i < m_Active.size(); ++i) {
            BodyEntry& e = *m_Active[i];
            const Node* parent = e.node->Parent();
            ParentInfo* info = last && last->parent == parent ? last : nullptr;
            for (int k = 0; !info && k < cached; ++k) {
                if (parents[k].parent == parent) {
                    info = &parents[k];
                    break;
                }
            }
            if (!info) {
                // Fills the four slots, then overwrites them in turn: a fifth parent replaces slot
                // 0, a sixth slot 1. A parent that was pushed out is simply looked up again.
                int slot = cached < kParentCache ? cached++ : nextSlot;
                nextSlot = (slot + 1) % kParentCache;
                info = &parents[slot];
                *info = ParentInfo{};
                info->parent = parent;
                info->chainStamp = parent ? parent->ChainChangeStamp() : 0;
            }
            last = info;
            if (!EntryChanged(e, info->chainStamp)) {
                continue;
            }
            // The frame costs several transforms, so it is computed only when the first changed
            // body under this parent needs it.
            if (!info->hasFrame) {
                info->frame = ComputeFrame(parent);
                info->hasFrame = true;
            }
            SyncEntryFromNode(e, info->frame);
        }
    }
    // Done after the loop, since moving a collider can add or remove entries in m_Active while it
    // is being walked.
    for (std::size_t i = 0; i < m_Rehome.size(); ++i) {
        Collider2D* c = m_Rehome[i];
        DetachCollider(*c);
        if (c->Enabled() && c->GetNode()->ActiveInHierarchy()) {
            AttachCollider(*c);
        }
    }
    m_Rehome.clear();
    // SyncToNodes compares with this to learn whether a watched node changed during the step.
    m_ClockAfterSync = Node::WatchedChangeClock();
}

// Turns each pending move into the velocity that covers the distance in one step, so the body
// pushes what it meets on the way. From 1 to 2 with dt 0.02 that is 50 units per second. The real
// velocities are saved for SyncToNodes to restore.
void PhysicsWorld::SyncFromNodes(float dt) {
    SyncBodies();
    const float inv = 1.f / dt;
    for (BodyEntry* e : m_Moves) {
        b2Body* b = e->body;
        e->savedVelocity = b->GetLinearVelocity();
        e->savedAngularVelocity = b->GetAngularVelocity();
        if (e->movePosition) {
            b->SetLinearVelocity(inv * (e->moveTarget - b->GetPosition()));
        }
        if (e->moveRotation) {
            b->SetAngularVelocity((e->moveAngle - b->GetAngle()) * inv);
        }
        if (b->GetType() != b2_staticBody) {
            b->SetAwake(true);
        }
    }
}

void PhysicsWorld::SyncToNodes() {
    // Between the sync before the step and here nothing but Box2D ran. The world's own writes
    // below may move the parents of other bodies or colliders, so a step that wrote a node
    // leaves the next sync to look at each body's stamps.
    const bool clean = Node::WatchedChangeClock() == m_ClockAfterSync;
    bool wrote = false;
    for (BodyEntry* e : m_Moves) {
        b2Body* b = e->body;
        // Contacts, damping or Box2D's speed limit may have stopped the body short, so it is put
        // exactly on its target. A part that was not asked for keeps the simulated value.
        b2Vec2 p = e->movePosition ? e->moveTarget : b->GetPosition();
        float a = e->moveRotation ? e->moveAngle : b->GetAngle();
        b->SetTransform(p, a);
        b->SetLinearVelocity(e->savedVelocity);
        b->SetAngularVelocity(e->savedAngularVelocity);
        e->hasMove = false;
        e->wasAwake = true;  // moved even if static or asleep
    }
    m_Moves.clear();
    std::size_t awake = 0;
    for (BodyEntry* e : m_Active) {
        if (!e->rigidbody) {
            continue;  // static bodies of colliders never move by themselves
        }
        b2Body* b = e->body;
        const bool isAwake = b->IsAwake();
        // A body moves only in steps it is awake in, the one it falls asleep in included.
        if (!isAwake && !e->wasAwake) {
            continue;  // asleep before and after (most of a settled pile)
        }
        awake += isAwake ? 1 : 0;
        e->wasAwake = isAwake;
        const b2Vec2& p = b->GetPosition();
        float a = b->GetAngle();
        // Exact comparison is intended: an awake body that did not move leaves its node untouched,
        // so no stamp is raised.
        if (p == e->lastPos && a == e->lastAngle) {
            continue;
        }
        e->lastPos = p;
        e->lastAngle = a;
        Vec2 local = e->frame.ToLocal(FromB2(p));
        // The body's angle is in world radians, the node's in degrees relative to its parent: pi/2
        // under a parent turned by 30 gives 60.
        float rot = a * kRadToDeg - e->frame.rotation;
        Node* n = e->node;
        n->SetLocalPosition({local.x, local.y, n->LocalPosition().z});
        n->SetLocalRotation(rot);
        // Recording the written pose and its stamp keeps the next sync from taking this write for
        // a move by game code.
        e->localPos = local;
        e->localRot = rot;
        e->writtenStamp = n->ChangeStamp();
        wrote = true;
    }
    m_AwakeBodies = awake;
    // If nothing changed, the next SyncBodies can skip its loop until the clock moves. Otherwise
    // ~0 is stored, which the clock will not match, so the stamps are checked.
    m_SyncedClock = clean && !wrote ? Node::WatchedChangeClock() : ~0ull;
}

}  // namespace fw
