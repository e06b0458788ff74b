#pragma once

// Private to the physics module: the bookkeeping the world keeps per Box2D body and the plain
// shape description colliders hand to the world. Nothing outside src/framework/physics includes
// this header.

#include <box2d/box2d.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/Vector.h"

namespace fw {

class Node;
class Collider2D;
class Rigidbody2D;

namespace detail {

// World frame of a node's parent: world = origin + ex * local.x + ey * local.y. Rotation and
// scale as Node composes them. The identity for nodes without a parent.
struct ParentFrame {
    const Node* parent = nullptr;
    Vec2 origin;
    Vec2 ex{1.f, 0.f};
    Vec2 ey{0.f, 1.f};
    float rotation = 0.f;  // degrees
    Vec2 scale{1.f, 1.f};
    float invDet = 1.f;
    bool valid = false;  // false forces the next sync to move the body to its node

    bool SameAs(const ParentFrame& o) const {
        return valid && o.valid && parent == o.parent && origin == o.origin && ex == o.ex &&
               ey == o.ey && rotation == o.rotation && scale == o.scale;
    }
    Vec2 ToWorld(Vec2 local) const { return origin + ex * local.x + ey * local.y; }
    Vec2 ToLocal(Vec2 world) const {
        Vec2 d = world - origin;
        return {(d.x * ey.y - d.y * ey.x) * invDet, (ex.x * d.y - ex.y * d.x) * invDet};
    }
};

// One Box2D body and the node it follows: a Rigidbody2D's body, or the static body of one
// collider that has no rigidbody above it.
struct BodyEntry {
    b2Body* body = nullptr;
    Node* node = nullptr;
    Rigidbody2D* rigidbody = nullptr;    // null: the static body of staticOwner
    Collider2D* staticOwner = nullptr;   // the collider owning this static body
    std::vector<Collider2D*> colliders;  // colliders whose fixtures are on this body

    // Node transform as last read or written, to tell game moves from physics moves.
    ParentFrame frame;
    Vec2 localPos;
    float localRot = 0.f;  // degrees
    Vec2 worldScale{1.f, 1.f};
    b2Vec2 lastPos{0.f, 0.f};  // body pose after the last sync
    float lastAngle = 0.f;     // radians
    // Node::ChangeClock() when the body last took its node's pose: a node (or parent, or
    // collider node) stamped later was changed by someone else, unless the stamp is the one
    // the world's own write of the node's pose took.
    std::uint64_t syncedAt = 0;
    std::uint64_t writtenStamp = 0;
    bool wasAwake = true;  // awake after the last step: it may still move in the next one

    // A MovePosition / MoveRotation waiting for the next step.
    bool hasMove = false;
    bool moveRotation = false;
    bool movePosition = false;
    b2Vec2 moveTarget{0.f, 0.f};
    float moveAngle = 0.f;  // radians
    b2Vec2 savedVelocity{0.f, 0.f};
    float savedAngularVelocity = 0.f;

    std::ptrdiff_t activeIndex = -1;  // index in the world's list of enabled bodies, -1 if none
    std::size_t entryIndex = 0;       // index in the world's list of all bodies
};

// Maps a point of a collider's own node space into its body's frame (Box2D body space).
struct ShapeXf {
    Vec2 col0{1.f, 0.f};
    Vec2 col1{0.f, 1.f};
    Vec2 t;
    float radiusScale = 1.f;  // circles scale by the larger absolute node scale
    Vec2 Apply(Vec2 p) const { return col0 * p.x + col1 * p.y + t; }
};

// A shape in body space, before it becomes a Box2D shape.
struct ShapeData {
    enum class Type { Circle, Polygon };
    Type type = Type::Circle;
    Vec2 center;         // circle
    float radius = 0.f;  // circle, world units
    int count = 0;       // polygon vertices, 3..8, convex
    Vec2 points[b2_maxPolygonVertices];
};

inline b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

// The collider a fixture belongs to (its user data).
inline Collider2D* ColliderOf(const b2Fixture* f) {
    // Box2D 2.4 has no const accessor for user data.
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

}  // namespace detail
}  // namespace fw
