/*
 * Connects opponent set-up rows to their members. The six list fields, 3 to 8, are bound as plain
 * strings, so nothing here splits them at the '|' separators.
 */
#include "game/config/GMMatchInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMMatchInfo>& GMMatchInfo::Schema() {
    static const fw::DataRowSchema<GMMatchInfo> schema{
        {"Id", 1, &GMMatchInfo::m_Id},
        {"PlayerLevel", 3, &GMMatchInfo::m_PlayerLevel},
        {"PlayerWeapon", 4, &GMMatchInfo::m_PlayerWeapon},
        {"PlayerWeaponWeight", 5, &GMMatchInfo::m_PlayerWeaponWeight},
        {"PlayerFashion", 6, &GMMatchInfo::m_PlayerFashion},
        {"SkillCount", 7, &GMMatchInfo::m_SkillCount},
        {"SkillLevel", 8, &GMMatchInfo::m_SkillLevel},
    };
    return schema;
}

}  // namespace tavrik
