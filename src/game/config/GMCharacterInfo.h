#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A playable character with its growth values. Loaded with the others; no behaviour reads it.
// Table "CharacterInfo".
class GMCharacterInfo : public GMDataRow<GMCharacterInfo> {
public:
    // Display name.
    const std::string& CharacterName() const { return m_CharacterName; }
    // Model asset name.
    const std::string& AssetName() const { return m_AssetName; }
    // Locked at the start.
    bool IsLock() const { return m_IsLock; }
    // Videos needed to unlock.
    std::int32_t UnLockTimes() const { return m_UnLockTimes; }
    // Coins needed to unlock.
    std::int32_t UnLockPrice() const { return m_UnLockPrice; }
    // Videos watched so far.
    std::int32_t NowLockTimes() const { return m_NowLockTimes; }
    // Base speed, world units per second.
    float Speed() const { return m_Speed; }
    // Speed gained per level.
    float SpeedGrow() const { return m_SpeedGrow; }
    // Base power.
    float Power() const { return m_Power; }
    // Power gained per level.
    float PowerGrow() const { return m_PowerGrow; }
    // Base dodge chance, 0..1.
    float Dodge() const { return m_Dodge; }
    // Dodge gained per level.
    float DodgeGrow() const { return m_DodgeGrow; }
    // Base fall resistance.
    float Fall() const { return m_Fall; }
    // Fall resistance gained per level.
    float FallGrow() const { return m_FallGrow; }
    // Base strength.
    float Strong() const { return m_Strong; }
    // Strength gained per level.
    float StrongGrow() const { return m_StrongGrow; }
    // Model scale factor.
    float Scale() const { return m_Scale; }
    // Description text.
    const std::string& Introduction() const { return m_Introduction; }
    // SkillInfo id of its own skill.
    std::int32_t OwnSkillId() const { return m_OwnSkillId; }
    // Height of the head effect point, world units.
    float HeadEffectPointY() const { return m_HeadEffectPointY; }
    // Height of the body effect point, world units.
    float BodyEffectPointY() const { return m_BodyEffectPointY; }

    // The fields in file order: Id, then CharacterName, AssetName, IsLock, UnLockTimes,
    // UnLockPrice, NowLockTimes, Speed, SpeedGrow, Power, PowerGrow, Dodge, DodgeGrow, Fall,
    // FallGrow, Strong, StrongGrow, Scale, Introduction, OwnSkillId, HeadEffectPointY,
    // BodyEffectPointY.
    static const fw::DataRowSchema<GMCharacterInfo>& Schema();

private:
    std::string m_CharacterName;
    std::string m_AssetName;
    bool m_IsLock = false;
    std::int32_t m_UnLockTimes = 0;
    std::int32_t m_UnLockPrice = 0;
    std::int32_t m_NowLockTimes = 0;
    float m_Speed = 0.f;
    float m_SpeedGrow = 0.f;
    float m_Power = 0.f;
    float m_PowerGrow = 0.f;
    float m_Dodge = 0.f;
    float m_DodgeGrow = 0.f;
    float m_Fall = 0.f;
    float m_FallGrow = 0.f;
    float m_Strong = 0.f;
    float m_StrongGrow = 0.f;
    float m_Scale = 0.f;
    std::string m_Introduction;
    std::int32_t m_OwnSkillId = 0;
    float m_HeadEffectPointY = 0.f;
    float m_BodyEffectPointY = 0.f;
};

}  // namespace tavrik
