#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A skill. Loaded with the others; no behaviour reads it. Its two introduction texts are also kept
// as keyed arrays (key 1 and key 2).
// Table "SkillInfo".
class GMSkillInfo : public GMDataRow<GMSkillInfo> {
public:
    // Display name.
    const std::string& Name() const { return m_Name; }
    // Icon sprite name.
    const std::string& Icon() const { return m_Icon; }
    // Skill kind.
    std::int32_t Type() const { return m_Type; }
    // Coins to unlock.
    std::int32_t UnlockCost() const { return m_UnlockCost; }
    // Highest level.
    std::int32_t MaxLevel() const { return m_MaxLevel; }
    // Coins for the first level-up.
    std::int32_t LevelUpCostBase() const { return m_LevelUpCostBase; }
    // Cost growth factor per level.
    float LevelUpCostK() const { return m_LevelUpCostK; }
    // Effect at level 1.
    float SkillBase() const { return m_SkillBase; }
    // Effect gained per level.
    float LevelUpGrowth() const { return m_LevelUpGrowth; }
    // How many can stack.
    std::int32_t CumulativeNumber() const { return m_CumulativeNumber; }
    // Effect range, world units.
    float Range() const { return m_Range; }
    // Effect duration, seconds.
    float BuffDuration() const { return m_BuffDuration; }
    // First description text.
    const std::string& Introduction1() const { return m_Introduction1; }
    // Second description text.
    const std::string& Inreoduction2() const { return m_Inreoduction2; }

    // The keyed introduction texts: one pair (1, Introduction1).
    std::int32_t IntroductionCount() const;
    // The text of the first pair whose key is `id`. Throws std::out_of_range
    // "GetIntroduction with invalid id '{id}'." when there is none.
    const std::string& GetIntroduction(std::int32_t id) const;
    // The text of the pair at `index` (0-based). Throws std::out_of_range
    // "GetIntroductionAt with invalid index '{index}'." outside 0..count-1.
    const std::string& GetIntroductionAt(std::int32_t index) const;
    // The keyed "inreoduction" texts: one pair (2, Inreoduction2).
    std::int32_t InreoductionCount() const;
    // As GetIntroduction, with "GetInreoduction with invalid id '{id}'.".
    const std::string& GetInreoduction(std::int32_t id) const;
    // As GetIntroductionAt, with "GetInreoductionAt with invalid index '{index}'.".
    const std::string& GetInreoductionAt(std::int32_t index) const;

    // Rebuilds both keyed arrays from the two texts.
    void GeneratePropertyArray() override;

    // The fields in file order: Id, then Name, Icon, Type, UnlockCost, MaxLevel, LevelUpCostBase,
    // LevelUpCostK, SkillBase, LevelUpGrowth, CumulativeNumber, Range, BuffDuration, Introduction1,
    // Inreoduction2.
    static const fw::DataRowSchema<GMSkillInfo>& Schema();

private:
    std::string m_Name;
    std::string m_Icon;
    std::int32_t m_Type = 0;
    std::int32_t m_UnlockCost = 0;
    std::int32_t m_MaxLevel = 0;
    std::int32_t m_LevelUpCostBase = 0;
    float m_LevelUpCostK = 0.f;
    float m_SkillBase = 0.f;
    float m_LevelUpGrowth = 0.f;
    std::int32_t m_CumulativeNumber = 0;
    float m_Range = 0.f;
    float m_BuffDuration = 0.f;
    std::string m_Introduction1;
    std::string m_Inreoduction2;

    std::vector<std::pair<std::int32_t, std::string>> m_Introductions;  // (key, text)
    std::vector<std::pair<std::int32_t, std::string>> m_Inreoductions;  // (key, text)
};

}  // namespace tavrik
