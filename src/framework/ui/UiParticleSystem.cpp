/*
 * Simulates and draws a small particle effect in its node's space. Play resets the emission clock
 * and releases the burst; Update then moves the particles, drops expired ones and emits new ones,
 * and Draw paints what is left through UiPainter. Speed, spin and lifetime are fixed at birth,
 * whereas gravity, size and colour are read from the definition each frame, so SetDef changes
 * those for living particles too.
 */
#include "framework/ui/UiParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "framework/ui/RectTransform.h"
#include "framework/ui/UiPainter.h"

namespace fw {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// The fixed seed gives every system the same random sequence.
UiParticleSystem::UiParticleSystem(UiParticleDef def) : m_Def(std::move(def)), m_Random(12345u) {}

void UiParticleSystem::OnAttach() {
    RectTransform::Of(*GetNode());
}

void UiParticleSystem::OnEnable() {
    if (m_Def.playOnEnable) {
        Play();
    }
}

// Bounds may come in either order; the distribution itself requires the lower one first.
float UiParticleSystem::Range(float lo, float hi) {
    std::uniform_real_distribution<float> d(std::min(lo, hi), std::max(lo, hi));
    return d(m_Random);
}

// Particles already alive are kept, so calling this again during play adds another burst to them.
void UiParticleSystem::Play() {
    m_Playing = true;
    m_CycleTime = 0.f;
    m_EmitDebt = 0.f;
    Emit(m_Def.burst);
}

void UiParticleSystem::Stop() {
    m_Playing = false;
}

void UiParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        Particle p;
        const float angle = Range(m_Def.angleMin, m_Def.angleMax) * kPi / 180.f;
        const float speed = Range(m_Def.speedMin, m_Def.speedMax);
        const float r = m_Def.spawnRadius > 0.f ? Range(0.f, m_Def.spawnRadius) : 0.f;
        const float spawnAngle = Range(0.f, 2.f * kPi);
        p.position = {std::cos(spawnAngle) * r, std::sin(spawnAngle) * r};
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The minimum keeps the lifetime above zero, since Draw divides by it.
        p.lifetime = std::max(0.01f, Range(m_Def.lifetimeMin, m_Def.lifetimeMax));
        p.rotation = Range(0.f, 360.f);
        p.spin = Range(m_Def.spinMin, m_Def.spinMax);
        m_Particles.push_back(p);
    }
}

void UiParticleSystem::Update(const FrameTime& time) {
    const float dt = time.deltaTime;
    if (dt <= 0.f) {
        return;
    }
    // Runs before the playing check so that particles still move and age after Stop. Velocity
    // changes first, and the position then uses the new velocity.
    for (Particle& p : m_Particles) {
        p.age += dt;
        p.velocity += m_Def.gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    m_Particles.erase(std::remove_if(m_Particles.begin(), m_Particles.end(),
                                     [](const Particle& p) { return p.age >= p.lifetime; }),
                      m_Particles.end());
    if (!m_Playing) {
        return;
    }
    m_CycleTime += dt;
    if (m_CycleTime > m_Def.duration) {
        if (m_Def.loop) {
            // Carries the overshoot into the next cycle: with a duration of 1, a clock at 1.05
            // goes on from 0.05. A frame spanning several cycles still gives one burst.
            m_CycleTime = std::fmod(m_CycleTime, std::max(0.01f, m_Def.duration));
            Emit(m_Def.burst);
        } else {
            m_Playing = false;
            return;
        }
    }
    // Keeps the fraction of a particle owed between frames. At rate 20 and 0.016 s each frame adds
    // 0.32, so the fourth reaches 1.28, emits one and leaves 0.28.
    m_EmitDebt += m_Def.rate * dt;
    const int n = static_cast<int>(m_EmitDebt);
    m_EmitDebt -= static_cast<float>(n);
    Emit(n);
}

void UiParticleSystem::Draw(const UiDrawContext& ctx) {
    if (!ctx.painter || m_Particles.empty()) {
        return;
    }
    const UiSprite* sprite = m_Def.sprite && m_Def.sprite->Valid() ? m_Def.sprite.get() : nullptr;
    for (const Particle& p : m_Particles) {
        const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        const float size = m_Def.startSize + (m_Def.endSize - m_Def.startSize) * t;
        Color c = Color::Lerp(m_Def.startColor, m_Def.endColor, t) * ctx.tint;
        if (size <= 0.f || c.a <= 0.f) {
            continue;
        }
        // The square is centred on the origin and turned before it is moved, so each particle
        // spins about its own middle.
        const Affine2D at =
            ctx.toScreen * Affine2D::Translate(p.position) * Affine2D::Rotate(p.rotation);
        const UiRect rect{{-size * 0.5f, -size * 0.5f}, {size, size}};
        if (sprite) {
            ctx.painter->Quad(sprite->texture, at, rect, UiPainter::SpriteUv(*sprite), c);
        } else {
            // A radius of half the side turns the square into a round dot.
            ctx.painter->RoundedRect(at, rect, size * 0.5f, c);
        }
    }
}

}  // namespace fw
