/*
 * Binds the costume table's numbered fields to typed row members, from text and a bool to integers
 * and floats. Numbers run 3 to 12 after the id, with 2 unmapped.
 */
#include "game/config/GMFashionInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMFashionInfo>& GMFashionInfo::Schema() {
    // Built on the first call; later calls return the same object.
    static const fw::DataRowSchema<GMFashionInfo> schema{
        {"Id", 1, &GMFashionInfo::m_Id},
        {"FashionName", 3, &GMFashionInfo::m_FashionName},
        {"AssetName", 4, &GMFashionInfo::m_AssetName},
        {"ModelName", 5, &GMFashionInfo::m_ModelName},
        {"IsLock", 6, &GMFashionInfo::m_IsLock},
        {"UnLockTimes", 7, &GMFashionInfo::m_UnLockTimes},
        {"UnLockPrice", 8, &GMFashionInfo::m_UnLockPrice},
        {"NowLockTimes", 9, &GMFashionInfo::m_NowLockTimes},
        {"IncreaseSpeed", 10, &GMFashionInfo::m_IncreaseSpeed},
        {"IncreasePower", 11, &GMFashionInfo::m_IncreasePower},
        {"Introduction", 12, &GMFashionInfo::m_Introduction},
    };
    return schema;
}

}  // namespace tavrik
