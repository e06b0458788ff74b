#pragma once

#include <any>
#include <cstdint>
#include <vector>

#include "framework/app/TimerComponent.h"
#include "framework/core/Vector.h"
#include "framework/render/ParticleEmitter.h"
#include "game/board/Entity.h"
#include "game/config/EntityData.h"

namespace fw {
class SpriteRenderer;
}

namespace tavrik {

// The spawn record of a merge effect: type id 2000 + the id of the fruit that disappears, and
// how big that fruit was.
class MergeEffectEntityData : public EntityData {
public:
    // A generated id at a local position; diameter in world units (0: the template's size).
    MergeEffectEntityData(std::int32_t typeId, const fw::Vec3& position, float diameter);

    float Diameter = 0.f;  // world units
};

// The short burst shown where fruits merged or were removed: a juice splash of the fruit's
// colour, a ring and droplets, sized to the fruit, played by the template's animation (clip
// played when shown) and particle emitters. The splash sprite of a child "Splash" and the
// particles of emitters whose node is named "Juice" take the picture "juice_<fruit id>". It
// hides itself after `MergeEffectPlayTime` seconds.
class MergeEffectEntity : public Entity {
public:
    // The fruit id the effect stands for (type id - 2000).
    std::int32_t FruitId() const { return m_FruitId; }

protected:
    void OnInit(const std::any& userData) override;
    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;

private:
    struct Emitter {
        fw::ParticleEmitter* emitter;
        fw::ParticleBurstDef def;  // the template's, at diameter 1
        bool juice;
    };

    std::int32_t m_FruitId = 0;
    fw::Vec2 m_TemplateScale{1.f, 1.f};
    fw::SpriteRenderer* m_Splash = nullptr;
    std::vector<Emitter> m_Emitters;
    fw::TimerHandle m_HideTimer = 0;
};

}  // namespace tavrik
