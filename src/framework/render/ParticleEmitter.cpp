/*
 * Simulates and draws short-lived particles held in one vector. Emit appends particles with
 * randomised start values, Update ages, moves and removes them, and Draw derives size and colour
 * from each particle's age. Positions are stored in world space, so the node matters only at the
 * moment of emission.
 */
#include "framework/render/ParticleEmitter.h"

#include <SDL_render.h>

#include <algorithm>
#include <cmath>

#include "framework/core/Random.h"
#include "framework/render/Camera.h"
#include "framework/render/DrawQueue.h"
#include "framework/render/Shapes.h"

namespace fw {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

// An empty or reversed range yields a without calling Random, so equal limits give a fixed value.
float Between(float a, float b) {
    return a < b ? Random::Range(a, b) : a;
}

}  // namespace

void ParticleEmitter::OnEnable() {
    if (m_BurstOnEnable) {
        Burst();
    }
}

void ParticleEmitter::Emit(int count) {
    Node* node = GetNode();
    if (count <= 0 || !node) {
        return;
    }
    const Vec2 origin = node->WorldPosition().XY();
    const float base = node->WorldRotation();
    m_Particles.reserve(m_Particles.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Degrees are summed before the conversion: a node turned by 90 with a drawn angle of 0
        // launches along (0, speed).
        float angle = (base + Between(m_Def.angleMin, m_Def.angleMax)) * kDegToRad;
        float speed = Between(m_Def.speedMin, m_Def.speedMax);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.position = origin;
        if (m_Def.spawnRadius > 0.f) {
            // sqrt keeps the start points evenly spread over the disc.
            float r = m_Def.spawnRadius * std::sqrt(Random::Range(0.f, 1.f));
            float a = Random::Range(0.f, 360.f) * kDegToRad;
            p.position += Vec2{std::cos(a) * r, std::sin(a) * r};
        }
        // The floor keeps the lifetime above zero, since Draw divides by it.
        p.lifetime = std::max(Between(m_Def.lifetimeMin, m_Def.lifetimeMax), 1e-3f);
        p.spin = Between(m_Def.spinMin, m_Def.spinMax);
        m_Particles.push_back(p);
    }
    // Stays set from here on; it keeps Update from destroying the node of an emitter that has not
    // emitted yet.
    m_Emitted = true;
}

void ParticleEmitter::Update(const FrameTime& time) {
    const float dt = time.deltaTime;
    if (dt > 0.f) {
        // Drag 2 with dt 0.1 keeps 0.8 of the velocity. Drag 20 would give -1, and the clamp stops
        // the particle instead of reversing it.
        const float keep = std::max(0.f, 1.f - m_Def.drag * dt);
        for (Particle& p : m_Particles) {
            p.age += dt;
            p.velocity += m_Def.gravity * dt;
            p.velocity = p.velocity * keep;
            p.position += p.velocity * dt;
            p.rotation += p.spin * dt;
        }
        std::erase_if(m_Particles, [](const Particle& p) { return p.age >= p.lifetime; });
    }
    // Checked even when dt is zero, so particles removed by Clear() also lead to the node's
    // destruction.
    if (m_DestroyWhenDone && m_Emitted && m_Particles.empty() && GetNode()) {
        GetNode()->Destroy();
    }
}

void ParticleEmitter::Draw(const RenderContext& context) {
    if (m_Particles.empty() || m_Alpha <= 0.f) {
        return;
    }
    const Camera& camera = *context.camera;
    const Sprite& sprite = m_Def.sprite;
    SDL_Rect src = sprite.SourceRect();
    for (const Particle& p : m_Particles) {
        float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        float size = m_Def.startSize + (m_Def.endSize - m_Def.startSize) * t;
        Color c = Color::Lerp(m_Def.startColor, m_Def.endColor, t);
        c.a *= m_Alpha;
        float px = camera.WorldToPixels(size);
        if (px <= 0.f || c.a <= 0.f) {
            continue;
        }
        Vec2 at = camera.WorldToScreen(Vec3(p.position));
        if (sprite.texture) {
            SDL_Color s = c.ToSdl();
            // The modulation is state on the texture itself, so it is set again for every particle
            // before its copy.
            SDL_SetTextureColorMod(sprite.texture, s.r, s.g, s.b);
            SDL_SetTextureAlphaMod(sprite.texture, s.a);
            SDL_FRect dst{at.x - px * 0.5f, at.y - px * 0.5f, px, px};
            // SDL turns clockwise for positive angles, hence the minus sign; the null centre means
            // turning about the middle of dst.
            DrawQueue::CopyEx(context.renderer, sprite.texture, &src, &dst, -p.rotation, nullptr,
                              SDL_FLIP_NONE);
        } else {
            Shapes::SoftCircle(context.renderer, at, px * 0.5f, c);
        }
    }
}

}  // namespace fw
