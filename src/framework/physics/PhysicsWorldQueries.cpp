/*
 * Answers spatial queries by letting Box2D's broad phase propose fixtures, which small callback
 * objects then filter by layer and trigger flag and, for overlaps, test exactly. Outside a step,
 * bodies are first synced with their nodes. Overlap results are gathered per fixture, then sorted
 * by serial and reduced to one entry per collider. A ray cast starts with a point query at its
 * origin and goes on to Box2D's own cast only when nothing contains that point. The polygon test
 * is plain arithmetic and needs no world.
 */
#include "framework/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "framework/physics/Collider2D.h"
#include "framework/physics/PhysicsInternal.h"

// Point, circle and ray queries of PhysicsWorld, and the polygon point test.

namespace fw {

using detail::ColliderOf;
using detail::FromB2;
using detail::ToB2;

namespace {
constexpr float kMaxRayDistance = 1e5f;  // world units
}  // namespace

void PhysicsWorld::PrepareQuery() {
    // Bodies follow nodes moved since the last step, so queries see the scene as it stands.
    if (!m_InStep) {
        // Skipped while m_InStep is set, so a query made then sees the bodies as they stand at
        // that moment.
        SyncBodies();
    }
}

namespace {

bool PassesFilter(const b2Fixture* f, std::uint32_t mask, bool includeTriggers) {
    const Collider2D* c = ColliderOf(f);
    if (!c || (!includeTriggers && f->IsSensor())) {
        return false;
    }
    int layer = c->GetNode()->Layer();
    // The range check keeps the shift defined; a layer outside 0..31 matches no mask, not even one
    // with all bits set. Layer 3, for example, tests mask bit 8.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

void SortUnique(std::vector<Collider2D*>& out) {
    std::sort(out.begin(), out.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->Serial() < b->Serial(); });
    // unique only drops adjacent repeats, so it relies on the sort above: serials 7, 3, 7 become
    // 3, 7.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

class PointQuery final : public b2QueryCallback {
public:
    PointQuery(b2Vec2 p, std::uint32_t mask, bool triggers, std::vector<Collider2D*>& out)
        : m_P(p), m_Mask(mask), m_Triggers(triggers), m_Out(out) {}
    bool ReportFixture(b2Fixture* f) override {
        // The broad phase compares enlarged boxes, so a reported fixture may still miss the point.
        // Box2D's edge and chain shapes have no interior and fail TestPoint everywhere.
        if (PassesFilter(f, m_Mask, m_Triggers) && f->TestPoint(m_P)) {
            m_Out.push_back(ColliderOf(f));
        }
        return true;
    }

private:
    b2Vec2 m_P;
    std::uint32_t m_Mask;
    bool m_Triggers;
    std::vector<Collider2D*>& m_Out;
};

class CircleQuery final : public b2QueryCallback {
public:
    CircleQuery(const b2CircleShape& circle, std::uint32_t mask, bool triggers,
                std::vector<Collider2D*>& out)
        : m_Circle(circle), m_Mask(mask), m_Triggers(triggers), m_Out(out) {}
    bool ReportFixture(b2Fixture* f) override {
        if (!PassesFilter(f, m_Mask, m_Triggers)) {
            return true;
        }
        // The circle's centre is already in world units, so its own transform must be the
        // identity; only the fixture's shape needs its body's transform.
        b2Transform identity;
        identity.SetIdentity();
        // A chain shape has one child per segment; the first that overlaps settles the fixture.
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            if (b2TestOverlap(&m_Circle, 0, f->GetShape(), i, identity,
                              f->GetBody()->GetTransform())) {
                m_Out.push_back(ColliderOf(f));
                break;
            }
        }
        return true;
    }

private:
    const b2CircleShape& m_Circle;
    std::uint32_t m_Mask;
    bool m_Triggers;
    std::vector<Collider2D*>& m_Out;
};

class RayQuery final : public b2RayCastCallback {
public:
    RayQuery(std::uint32_t mask, bool triggers) : m_Mask(mask), m_Triggers(triggers) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        if (!PassesFilter(f, m_Mask, m_Triggers)) {
            return -1.f;  // ignore and go on
        }
        Collider2D* c = ColliderOf(f);
        // Box2D reports fixtures in no particular order, so the nearest is kept here and equal
        // fractions are decided by serial.
        if (!hit || fraction < hit->fraction ||
            (fraction == hit->fraction && c->Serial() < hit->collider->Serial())) {
            hit = RaycastHit2D{c, FromB2(point), FromB2(normal), fraction, 0.f};
        }
        // Returning 0 would end the cast and 1 would leave its length as it was.
        return fraction;  // clip the ray here
    }
    std::optional<RaycastHit2D> hit;

private:
    std::uint32_t m_Mask;
    bool m_Triggers;
};

}  // namespace

int PhysicsWorld::OverlapPoint(Vec2 point, std::uint32_t layerMask, std::vector<Collider2D*>& out,
                               bool includeTriggers) {
    out.clear();
    PrepareQuery();
    // The margin only gives the broad phase a box to search; TestPoint still decides with the
    // exact point.
    const float e = 1e-4f;
    b2AABB box;
    box.lowerBound = {point.x - e, point.y - e};
    box.upperBound = {point.x + e, point.y + e};
    PointQuery q(ToB2(point), layerMask, includeTriggers, out);
    m_World->QueryAABB(&q, box);
    SortUnique(out);
    return static_cast<int>(out.size());
}

std::vector<Collider2D*> PhysicsWorld::OverlapPoint(Vec2 point, std::uint32_t layerMask,
                                                    bool includeTriggers) {
    std::vector<Collider2D*> out;
    OverlapPoint(point, layerMask, out, includeTriggers);
    return out;
}

int PhysicsWorld::OverlapCircle(Vec2 center, float radius, std::uint32_t layerMask,
                                std::vector<Collider2D*>& out, bool includeTriggers) {
    out.clear();
    // Written as a negation so that NaN, like zero or a negative radius, falls back to the point
    // query.
    if (!(radius > 0.f)) {
        return OverlapPoint(center, layerMask, out, includeTriggers);
    }
    PrepareQuery();
    b2CircleShape circle;
    circle.m_p = ToB2(center);
    circle.m_radius = radius;
    b2AABB box;
    box.lowerBound = {center.x - radius, center.y - radius};
    box.upperBound = {center.x + radius, center.y + radius};
    CircleQuery q(circle, layerMask, includeTriggers, out);
    m_World->QueryAABB(&q, box);
    SortUnique(out);
    return static_cast<int>(out.size());
}

std::optional<RaycastHit2D> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                  std::uint32_t layerMask, bool includeTriggers) {
    float len = direction.Length();
    if (!(len > 0.f) || !(distance > 0.f)) {
        return std::nullopt;
    }
    Vec2 dir = direction / len;
    distance = std::min(distance, kMaxRayDistance);
    std::vector<Collider2D*> inside;
    // Box2D's ray cast reports no hit on a circle or polygon that contains the start, so those are
    // looked up first; the result is sorted, so front() is the oldest.
    OverlapPoint(origin, layerMask, inside, includeTriggers);  // also prepares the world
    if (!inside.empty()) {
        return RaycastHit2D{inside.front(), origin, -dir, 0.f, 0.f};
    }
    RayQuery q(layerMask, includeTriggers);
    m_World->RayCast(&q, ToB2(origin), ToB2(origin + dir * distance));
    if (q.hit) {
        // The fraction refers to the capped length: a request for 1e6 units hit at 0.25 gives
        // 25000, not 250000.
        q.hit->distance = q.hit->fraction * distance;
    }
    return q.hit;
}

bool PhysicsWorld::PointInPolygon(Vec2 point, std::span<const Vec2> polygon) {
    const std::size_t n = polygon.size();
    if (n < 3) {
        return false;
    }
    bool inside = false;
    // j trails i and starts at the last vertex, so the closing edge is covered too.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = polygon[j], b = polygon[i];
        Vec2 ab = b - a, ap = point - a;
        float len2 = ab.SqrLength();
        float cross = ab.x * ap.y - ab.y * ap.x;
        float dot = Vec2::Dot(ap, ab);
        // On the edge (within 1e-5 world units): inside.
        if (cross * cross <= 1e-10f * len2 && dot >= 0.f && dot <= len2) {
            return true;
        }
        // Counts crossings to the right of the point. The uneven comparison counts a vertex at the
        // point's height once and skips horizontal edges, which keeps the divisor nonzero. In a
        // square from (0,0) to (4,4), point (1,2) has crossings at x = 4 and x = 0; only the first
        // lies to the right, so one flip means inside.
        if ((a.y > point.y) != (b.y > point.y)) {
            float x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (point.x < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

}  // namespace fw
