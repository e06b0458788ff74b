/*
 * Plays one burst per show, scaled to the diameter in the spawn record. Init stores the template's
 * scale and emitter settings once, and each show computes its values from those stored copies, so
 * repeated shows of one instance do not compound the scaling. Showing also starts a timer that
 * asks the entity component to hide the effect, and hiding cancels that timer if it is still
 * pending.
 */
#include "game/board/MergeEffectEntity.h"

#include <string>

#include "framework/entity/EntityComponent.h"
#include "framework/log/Log.h"
#include "framework/render/Sprite.h"
#include "framework/render/SpriteRenderer.h"
#include "framework/resource/ResourceComponent.h"
#include "framework/scene/Node.h"
#include "game/board/BoardRegistry.h"
#include "game/board/EntityRef.h"
#include "game/config/AssetUtility.h"
#include "game/shell/GMConfigComponent.h"
#include "game/shell/GameEntryBase.h"

namespace tavrik {

namespace {

constexpr std::int32_t kMergeEffectBase = 2000;

// The juice picture of a fruit kind, in the pixels-per-unit of `like`; invalid when missing.
fw::Sprite JuiceSprite(std::int32_t fruitId, const fw::Sprite& like) {
    fw::ResourceComponent* resources = GameEntryBase::Resource();
    const std::string path = AssetUtility::Get2DSpriteAsset("juice_" + std::to_string(fruitId));
    // An invalid sprite tells the caller to leave the current pictures alone.
    if (resources == nullptr || !resources->Exists(path)) {
        return {};
    }
    try {
        fw::Sprite sprite = fw::Sprite::FromTexture(resources->GetTexture(path));
        const fw::Vec2 size = fw::ResourceComponent::TextureSize(sprite.texture);
        // Same world size as the template's picture, whatever the pixel size of either.
        const fw::Vec2 likeSize = like.WorldSize();
        // Width alone sets the scale: a 256 pixel texture replacing a picture 2 units wide gets
        // 128 pixels per unit. The check avoids dividing by zero.
        sprite.pixelsPerUnit = likeSize.x > 0.f ? size.x / likeSize.x : like.pixelsPerUnit;
        return sprite;
    } catch (const std::exception& e) {
        fw::Log::Warning(std::string("Merge effect: ") + e.what());
        return {};
    }
}

}  // namespace

MergeEffectEntityData::MergeEffectEntityData(std::int32_t typeId, const fw::Vec3& position,
                                             float diameter)
    : EntityData(typeId), Diameter(diameter) {
    SetPosition(position);
}

void MergeEffectEntity::OnInit(const std::any& userData) {
    Entity::OnInit(userData);
    fw::Node* node = GetNode();
    m_TemplateScale = node->LocalScale();
    if (fw::Node* splash = node->Find("Splash")) {
        m_Splash = splash->GetComponent<fw::SpriteRenderer>();
    }
    std::vector<fw::ParticleEmitter*> emitters;
    node->GetComponentsInChildren<fw::ParticleEmitter>(emitters, true);
    for (fw::ParticleEmitter* e : emitters) {
        // The settings are copied before any show rescales the emitter.
        m_Emitters.push_back({e, e->Def(), e->GetNode()->Name() == "Juice"});
    }
}

void MergeEffectEntity::OnShow(const std::any& userData) {
    Entity::OnShow(userData);
    if (GetEntityData() == nullptr) {
        return;
    }
    // Type id 2005 gives fruit 5.
    m_FruitId = GetEntityData()->TypeId() - kMergeEffectBase;
    const auto* data = dynamic_cast<const MergeEffectEntityData*>(GetEntityData());
    const float size = data != nullptr && data->Diameter > 0.f ? data->Diameter : 1.f;
    GetNode()->SetLocalScale(m_TemplateScale * size);

    // Stays invalid without a splash renderer, and the juice emitters then keep their template
    // picture too.
    fw::Sprite juice;
    if (m_Splash != nullptr) {
        juice = JuiceSprite(m_FruitId, m_Splash->GetSprite());
        if (juice.Valid()) {
            m_Splash->SetSprite(juice);
        }
    }
    for (Emitter& e : m_Emitters) {
        // Speeds, gravity, radius and sizes all grow by the same factor, so the burst keeps its
        // shape: at diameter 1.5 a speed of 2 becomes 3.
        fw::ParticleBurstDef def = e.def;
        def.speedMin *= size;
        def.speedMax *= size;
        def.spawnRadius *= size;
        def.gravity = def.gravity * size;
        def.startSize *= size;
        def.endSize *= size;
        if (e.juice && juice.Valid()) {
            def.sprite = juice;
        }
        e.emitter->SetDef(def);
        e.emitter->Clear();
        e.emitter->Burst();
    }

    EntityRef<MergeEffectEntity> self(this);
    m_HideTimer = BoardRegistry::Timer().After(BoardRegistry::Config().MergeEffectPlayTime, [self] {
        if (MergeEffectEntity* effect = self.Get()) {
            // Zeroed before hiding, so OnHide does not cancel the timer that is just firing.
            effect->m_HideTimer = 0;
            BoardRegistry::Entities().HideEntity(effect->Id());
        }
    });
}

void MergeEffectEntity::OnHide(bool isShutdown, const std::any& userData) {
    // A timer left running could cut short a later show of this instance.
    if (m_HideTimer != 0) {
        if (fw::TimerComponent* timer = GameEntryBase::Timer()) {
            timer->Cancel(m_HideTimer);
        }
        m_HideTimer = 0;
    }
    for (Emitter& e : m_Emitters) {
        e.emitter->Clear();
    }
    Entity::OnHide(isShutdown, userData);
}

}  // namespace tavrik
