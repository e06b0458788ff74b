/*
 * Maps reward rows to three integer members at fields 3 to 5, with the id at 1 and 2 unmapped.
 */
#include "game/config/GMRewardInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMRewardInfo>& GMRewardInfo::Schema() {
    static const fw::DataRowSchema<GMRewardInfo> schema{
        {"Id", 1, &GMRewardInfo::m_Id},
        {"Type", 3, &GMRewardInfo::m_Type},
        {"ChildID", 4, &GMRewardInfo::m_ChildID},
        {"Count", 5, &GMRewardInfo::m_Count},
    };
    return schema;
}

}  // namespace tavrik
