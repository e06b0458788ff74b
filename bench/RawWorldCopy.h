#pragma once

#include <memory>

class b2World;

namespace fruviabench {

// A plain Box2D world holding a copy of another world's bodies: the same body settings
// (type, transform, velocities, damping, gravity scale, sleep and bullet flags, awake state,
// mass) and the same fixtures (shapes, friction, restitution, density, sensor flag, collision
// filter), stepped with the game's solver settings and no listener. It is what the game's frame
// would cost if it were nothing but Box2D.
class RawWorldCopy {
public:
    // Solver settings of the game's physics world (fw::PhysicsWorldDef's defaults).
    static constexpr float kStep = 1.f / 60.f;  // seconds
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    explicit RawWorldCopy(const b2World& from);
    ~RawWorldCopy();
    RawWorldCopy(const RawWorldCopy&) = delete;
    RawWorldCopy& operator=(const RawWorldCopy&) = delete;

    b2World& World() { return *m_World; }
    void Step();
    int BodyCount() const;
    int FixtureCount() const;
    int TouchingPairs() const;
    int AwakeBodies() const;

private:
    std::unique_ptr<b2World> m_World;
};

}  // namespace fruviabench
