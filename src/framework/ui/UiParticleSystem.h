#pragma once

#include <memory>
#include <random>
#include <vector>

#include "framework/render/Color.h"
#include "framework/scene/Node.h"
#include "framework/ui/UiDrawContext.h"
#include "framework/ui/UiSprite.h"

namespace fw {

// How a UI particle effect looks. Ranges are drawn uniformly per particle. Units are canvas
// pixels and seconds; angles are degrees counter-clockwise from +x of the node.
struct UiParticleDef {
    float rate = 20.f;     // particles per second while playing
    int burst = 0;         // particles emitted at once when play starts
    float duration = 1.f;  // seconds of emission per cycle
    bool loop = true;      // emission starts again after each cycle until stopped
    bool playOnEnable = true;
    float speedMin = 100.f;
    float speedMax = 300.f;
    float angleMin = 0.f;
    float angleMax = 360.f;
    float lifetimeMin = 0.6f;
    float lifetimeMax = 1.2f;
    float spawnRadius = 0.f;
    Vec2 gravity{0.f, -200.f};  // pixels per second squared, y up
    float startSize = 24.f;
    float endSize = 0.f;
    Color startColor = Color::White();
    Color endColor = Color::White().WithAlpha(0.f);
    float spinMin = 0.f;  // degrees per second
    float spinMax = 0.f;
    std::shared_ptr<const UiSprite> sprite;  // none: soft round dots
};

// A particle effect inside the UI: particles live in the node's space (they move with the
// form), run on game time and draw as their own batch at their sorting order, like a draw
// layer. Play starts emission; Stop ends emission and lets the living particles die out.
class UiParticleSystem : public Component {
public:
    struct Particle {
        Vec2 position;  // node space, canvas pixels
        Vec2 velocity;  // pixels per second
        float age = 0.f;
        float lifetime = 1.f;
        float rotation = 0.f;
        float spin = 0.f;
    };

    explicit UiParticleSystem(UiParticleDef def = {});

    const UiParticleDef& Def() const { return m_Def; }
    void SetDef(UiParticleDef def) { m_Def = std::move(def); }
    int SortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }

    void Play();
    void Stop();
    void Clear() { m_Particles.clear(); }
    // Emitting.
    bool IsPlaying() const { return m_Playing; }
    // Not emitting and no particle alive.
    bool IsStopped() const { return !m_Playing && m_Particles.empty(); }
    std::size_t AliveCount() const { return m_Particles.size(); }

    void OnAttach() override;
    void OnEnable() override;
    void Update(const FrameTime& time) override;
    void Draw(const UiDrawContext& context);

private:
    void Emit(int count);
    float Range(float lo, float hi);

    UiParticleDef m_Def;
    int m_SortingOrder = 0;
    bool m_Playing = false;
    float m_CycleTime = 0.f;
    float m_EmitDebt = 0.f;
    std::vector<Particle> m_Particles;
    std::minstd_rand m_Random;  // cosmetic: never draws from the game's seeded engine
};

}  // namespace fw
