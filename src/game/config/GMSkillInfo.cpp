/*
 * Maps skill rows to members and offers their two introduction texts by key or by position. The
 * schema covers the plain fields; GeneratePropertyArray then copies the texts into keyed lists,
 * which the counts and getters read. It must therefore run after the row is filled and before any
 * lookup.
 */
#include "game/config/GMSkillInfo.h"

#include <stdexcept>

namespace tavrik {

const fw::DataRowSchema<GMSkillInfo>& GMSkillInfo::Schema() {
    static const fw::DataRowSchema<GMSkillInfo> schema{
        {"Id", 1, &GMSkillInfo::m_Id},
        {"Name", 3, &GMSkillInfo::m_Name},
        {"Icon", 4, &GMSkillInfo::m_Icon},
        {"Type", 5, &GMSkillInfo::m_Type},
        {"UnlockCost", 6, &GMSkillInfo::m_UnlockCost},
        {"MaxLevel", 7, &GMSkillInfo::m_MaxLevel},
        {"LevelUpCostBase", 8, &GMSkillInfo::m_LevelUpCostBase},
        {"LevelUpCostK", 9, &GMSkillInfo::m_LevelUpCostK},
        {"SkillBase", 10, &GMSkillInfo::m_SkillBase},
        {"LevelUpGrowth", 11, &GMSkillInfo::m_LevelUpGrowth},
        {"CumulativeNumber", 12, &GMSkillInfo::m_CumulativeNumber},
        {"Range", 13, &GMSkillInfo::m_Range},
        {"BuffDuration", 14, &GMSkillInfo::m_BuffDuration},
        {"Introduction1", 15, &GMSkillInfo::m_Introduction1},
        {"Inreoduction2", 16, &GMSkillInfo::m_Inreoduction2},
    };
    return schema;
}

namespace {

using KeyedTexts = std::vector<std::pair<std::int32_t, std::string>>;

// Linear search in which the first matching key wins; `operation` only names the caller in the
// exception.
const std::string& TextOfKey(const KeyedTexts& texts, std::int32_t id, const char* operation) {
    for (const auto& [key, text] : texts) {
        if (key == id) {
            return text;
        }
    }
    throw std::out_of_range(std::string(operation) + " with invalid id '" + std::to_string(id) +
                            "'.");
}

// The negative test comes before the cast to size_t. With one entry, index 0 is valid while -1 and
// 1 throw.
const std::string& TextAt(const KeyedTexts& texts, std::int32_t index, const char* operation) {
    if (index < 0 || index >= static_cast<std::int32_t>(texts.size())) {
        throw std::out_of_range(std::string(operation) + " with invalid index '" +
                                std::to_string(index) + "'.");
    }
    return texts[static_cast<std::size_t>(index)].second;
}

}  // namespace

// Replaces both lists, so repeated calls add no duplicates, but references returned earlier must
// not be kept across a call.
void GMSkillInfo::GeneratePropertyArray() {
    m_Introductions = {{1, m_Introduction1}};
    m_Inreoductions = {{2, m_Inreoduction2}};
}

std::int32_t GMSkillInfo::IntroductionCount() const {
    return static_cast<std::int32_t>(m_Introductions.size());
}

// Takes the key, not the position: key 1 gives the text that GetIntroductionAt returns for index
// 0.
const std::string& GMSkillInfo::GetIntroduction(std::int32_t id) const {
    return TextOfKey(m_Introductions, id, "GetIntroduction");
}

const std::string& GMSkillInfo::GetIntroductionAt(std::int32_t index) const {
    return TextAt(m_Introductions, index, "GetIntroductionAt");
}

std::int32_t GMSkillInfo::InreoductionCount() const {
    return static_cast<std::int32_t>(m_Inreoductions.size());
}

// The only key in this list is 2, so id 1 throws std::out_of_range.
const std::string& GMSkillInfo::GetInreoduction(std::int32_t id) const {
    return TextOfKey(m_Inreoductions, id, "GetInreoduction");
}

const std::string& GMSkillInfo::GetInreoductionAt(std::int32_t index) const {
    return TextAt(m_Inreoductions, index, "GetInreoductionAt");
}

}  // namespace tavrik
