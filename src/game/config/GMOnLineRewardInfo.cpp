/*
 * Binds the online reward rows to integer members at fields 1 and 3 to 6. IsAD is mapped as an
 * integer, not a bool.
 */
#include "game/config/GMOnLineRewardInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMOnLineRewardInfo>& GMOnLineRewardInfo::Schema() {
    static const fw::DataRowSchema<GMOnLineRewardInfo> schema{
        {"Id", 1, &GMOnLineRewardInfo::m_Id},
        {"CountDownTime", 3, &GMOnLineRewardInfo::m_CountDownTime},
        {"RewardID", 4, &GMOnLineRewardInfo::m_RewardID},
        {"RewardNum", 5, &GMOnLineRewardInfo::m_RewardNum},
        {"IsAD", 6, &GMOnLineRewardInfo::m_IsAD},
    };
    return schema;
}

}  // namespace tavrik
