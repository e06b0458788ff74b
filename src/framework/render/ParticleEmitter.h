#pragma once

#include <cstddef>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/render/Color.h"
#include "framework/render/Drawable.h"
#include "framework/render/Sprite.h"
#include "framework/scene/Node.h"

namespace fw {

// How a burst looks. Ranges are drawn uniformly per particle from fw::Random.
struct ParticleBurstDef {
    int count = 16;        // particles per Burst()
    float speedMin = 1.f;  // launch speed, world units per second
    float speedMax = 3.f;
    float angleMin = 0.f;  // launch direction, degrees CCW from the node's +x
    float angleMax = 360.f;
    float lifetimeMin = 0.4f;  // seconds
    float lifetimeMax = 0.8f;
    float spawnRadius = 0.f;   // particles start this far around the node at most, world units
    Vec2 gravity{0.f, -9.8f};  // world units per second squared
    float drag = 0.f;          // fraction of speed lost per second
    float startSize = 0.3f;    // diameter, world units
    float endSize = 0.f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.f);
    float spinMin = 0.f;  // sprite turn rate, degrees per second
    float spinMax = 0.f;
    Sprite sprite;  // drawn stretched to the size; none = a soft circle
};

// Emits bursts of short-lived particles from its node and draws them (world space: particles
// stay where they were launched when the node moves). Runs on game time, so a paused game
// freezes them. With destroy-when-done set, the node is destroyed once the last particle of its
// bursts has died (one-shot effects).
class ParticleEmitter : public Component, public Drawable, public AlphaTarget {
public:
    struct Particle {
        Vec2 position;         // world units
        Vec2 velocity;         // world units per second
        float age = 0.f;       // seconds
        float lifetime = 1.f;  // seconds
        float rotation = 0.f;  // degrees
        float spin = 0.f;      // degrees per second
    };

    explicit ParticleEmitter(ParticleBurstDef def = {}) : m_Def(def) {}

    const ParticleBurstDef& Def() const { return m_Def; }
    void SetDef(const ParticleBurstDef& def) { m_Def = def; }

    // Emits Def().count particles / count particles now.
    void Burst() { Emit(m_Def.count); }
    void Emit(int count);
    void Clear() { m_Particles.clear(); }
    std::size_t AliveCount() const { return m_Particles.size(); }
    bool IsAlive() const { return !m_Particles.empty(); }
    const std::vector<Particle>& Particles() const { return m_Particles; }

    // Bursts each time the node becomes active (pooled effects).
    void SetBurstOnEnable(bool burst) { m_BurstOnEnable = burst; }
    void SetDestroyNodeWhenDone(bool destroy) { m_DestroyWhenDone = destroy; }

    // Multiplies every particle's alpha (0..1).
    float GetAlpha() const override { return m_Alpha; }
    void SetAlpha(float alpha) override { m_Alpha = alpha; }

    void OnEnable() override;
    void Update(const FrameTime& time) override;
    void Draw(const RenderContext& context) override;

private:
    ParticleBurstDef m_Def;
    std::vector<Particle> m_Particles;
    float m_Alpha = 1.f;
    bool m_BurstOnEnable = false;
    bool m_DestroyWhenDone = false;
    bool m_Emitted = false;
};

}  // namespace fw
