/*
 * Describes a weapon row by tying field names and numbers to members, in a schema built on the
 * first Schema() call and returned by reference from then on.
 */
#include "game/config/GMWeaponInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMWeaponInfo>& GMWeaponInfo::Schema() {
    // Numbers run 1, then 3 to 17, so a field's number is not its place in the list: AssetName
    // stands second but has 3.
    static const fw::DataRowSchema<GMWeaponInfo> schema{
        {"Id", 1, &GMWeaponInfo::m_Id},
        {"AssetName", 3, &GMWeaponInfo::m_AssetName},
        {"WeaponShopName", 4, &GMWeaponInfo::m_WeaponShopName},
        {"WeaponName", 5, &GMWeaponInfo::m_WeaponName},
        {"IsLock", 6, &GMWeaponInfo::m_IsLock},
        {"UnLockTimes", 7, &GMWeaponInfo::m_UnLockTimes},
        {"NowLockTimes", 8, &GMWeaponInfo::m_NowLockTimes},
        {"Attack", 9, &GMWeaponInfo::m_Attack},
        {"UnLockPrice", 10, &GMWeaponInfo::m_UnLockPrice},
        {"WeaponQuality", 11, &GMWeaponInfo::m_WeaponQuality},
        {"Attackradius", 12, &GMWeaponInfo::m_Attackradius},
        {"Attackangle", 13, &GMWeaponInfo::m_Attackangle},
        {"Attackaero", 14, &GMWeaponInfo::m_Attackaero},
        {"AiGetWeaponRate", 15, &GMWeaponInfo::m_AiGetWeaponRate},
        {"Introduction", 16, &GMWeaponInfo::m_Introduction},
        {"AttackCD", 17, &GMWeaponInfo::m_AttackCD},
    };
    return schema;
}

}  // namespace tavrik
