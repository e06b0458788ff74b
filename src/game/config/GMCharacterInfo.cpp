/*
 * Describes a character row once, so that GMDataRow's parsers, writers and JSON conversion all
 * work from the same field list.
 */
#include "game/config/GMCharacterInfo.h"

namespace tavrik {

// Built on the first call and shared by every row afterwards, so parsing a table does not rebuild
// the list per row.
const fw::DataRowSchema<GMCharacterInfo>& GMCharacterInfo::Schema() {
    // A name here is also the JSON key, and the member's type decides what FromJson accepts:
    // IsLock needs a boolean, UnLockPrice an integer, Speed any number.
    static const fw::DataRowSchema<GMCharacterInfo> schema{
        {"Id", 1, &GMCharacterInfo::m_Id},
        {"CharacterName", 3, &GMCharacterInfo::m_CharacterName},
        {"AssetName", 4, &GMCharacterInfo::m_AssetName},
        {"IsLock", 5, &GMCharacterInfo::m_IsLock},
        {"UnLockTimes", 6, &GMCharacterInfo::m_UnLockTimes},
        {"UnLockPrice", 7, &GMCharacterInfo::m_UnLockPrice},
        {"NowLockTimes", 8, &GMCharacterInfo::m_NowLockTimes},
        {"Speed", 9, &GMCharacterInfo::m_Speed},
        {"SpeedGrow", 10, &GMCharacterInfo::m_SpeedGrow},
        {"Power", 11, &GMCharacterInfo::m_Power},
        {"PowerGrow", 12, &GMCharacterInfo::m_PowerGrow},
        {"Dodge", 13, &GMCharacterInfo::m_Dodge},
        {"DodgeGrow", 14, &GMCharacterInfo::m_DodgeGrow},
        {"Fall", 15, &GMCharacterInfo::m_Fall},
        {"FallGrow", 16, &GMCharacterInfo::m_FallGrow},
        {"Strong", 17, &GMCharacterInfo::m_Strong},
        {"StrongGrow", 18, &GMCharacterInfo::m_StrongGrow},
        {"Scale", 19, &GMCharacterInfo::m_Scale},
        {"Introduction", 20, &GMCharacterInfo::m_Introduction},
        {"OwnSkillId", 21, &GMCharacterInfo::m_OwnSkillId},
        {"HeadEffectPointY", 22, &GMCharacterInfo::m_HeadEffectPointY},
        {"BodyEffectPointY", 23, &GMCharacterInfo::m_BodyEffectPointY},
    };
    return schema;
}

}  // namespace tavrik
