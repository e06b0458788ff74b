#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A weapon. Loaded with the others; no behaviour reads it.
// Table "WeaponInfo".
class GMWeaponInfo : public GMDataRow<GMWeaponInfo> {
public:
    // Asset name.
    const std::string& AssetName() const { return m_AssetName; }
    // Shop sprite name.
    const std::string& WeaponShopName() const { return m_WeaponShopName; }
    // Display name.
    const std::string& WeaponName() const { return m_WeaponName; }
    // Locked at the start.
    bool IsLock() const { return m_IsLock; }
    // Videos needed to unlock.
    std::int32_t UnLockTimes() const { return m_UnLockTimes; }
    // Videos watched so far.
    std::int32_t NowLockTimes() const { return m_NowLockTimes; }
    // Damage per hit.
    std::int32_t Attack() const { return m_Attack; }
    // Coins needed to unlock.
    std::int32_t UnLockPrice() const { return m_UnLockPrice; }
    // Quality label.
    const std::string& WeaponQuality() const { return m_WeaponQuality; }
    // Reach, world units.
    float Attackradius() const { return m_Attackradius; }
    // Swing angle, degrees.
    std::int32_t Attackangle() const { return m_Attackangle; }
    // Area kind.
    std::int32_t Attackaero() const { return m_Attackaero; }
    // Chance that an opponent carries it, 0..1.
    float AiGetWeaponRate() const { return m_AiGetWeaponRate; }
    // Description text.
    const std::string& Introduction() const { return m_Introduction; }
    // Seconds between attacks.
    float AttackCD() const { return m_AttackCD; }

    // The fields in file order: Id, then AssetName, WeaponShopName, WeaponName, IsLock,
    // UnLockTimes, NowLockTimes, Attack, UnLockPrice, WeaponQuality, Attackradius, Attackangle,
    // Attackaero, AiGetWeaponRate, Introduction, AttackCD.
    static const fw::DataRowSchema<GMWeaponInfo>& Schema();

private:
    std::string m_AssetName;
    std::string m_WeaponShopName;
    std::string m_WeaponName;
    bool m_IsLock = false;
    std::int32_t m_UnLockTimes = 0;
    std::int32_t m_NowLockTimes = 0;
    std::int32_t m_Attack = 0;
    std::int32_t m_UnLockPrice = 0;
    std::string m_WeaponQuality;
    float m_Attackradius = 0.f;
    std::int32_t m_Attackangle = 0;
    std::int32_t m_Attackaero = 0;
    float m_AiGetWeaponRate = 0.f;
    std::string m_Introduction;
    float m_AttackCD = 0.f;
};

}  // namespace tavrik
