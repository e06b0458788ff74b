#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// An opponent set-up per player rank ('|'-separated lists).
// Table "MatchInfo".
class GMMatchInfo : public GMDataRow<GMMatchInfo> {
public:
    // Opponent levels.
    const std::string& PlayerLevel() const { return m_PlayerLevel; }
    // WeaponInfo ids.
    const std::string& PlayerWeapon() const { return m_PlayerWeapon; }
    // Weights of the weapons.
    const std::string& PlayerWeaponWeight() const { return m_PlayerWeaponWeight; }
    // FashionInfo ids.
    const std::string& PlayerFashion() const { return m_PlayerFashion; }
    // Skill counts.
    const std::string& SkillCount() const { return m_SkillCount; }
    // Skill levels.
    const std::string& SkillLevel() const { return m_SkillLevel; }

    // The fields in file order: Id, then PlayerLevel, PlayerWeapon, PlayerWeaponWeight,
    // PlayerFashion, SkillCount, SkillLevel.
    static const fw::DataRowSchema<GMMatchInfo>& Schema();

private:
    std::string m_PlayerLevel;
    std::string m_PlayerWeapon;
    std::string m_PlayerWeaponWeight;
    std::string m_PlayerFashion;
    std::string m_SkillCount;
    std::string m_SkillLevel;
};

}  // namespace tavrik
