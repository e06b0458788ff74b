/*
 * Maps sign-in rows to their members; both '|' lists, at fields 3 and 4, stay unsplit strings at
 * this stage.
 */
#include "game/config/GMSigninRewardInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMSigninRewardInfo>& GMSigninRewardInfo::Schema() {
    static const fw::DataRowSchema<GMSigninRewardInfo> schema{
        {"Id", 1, &GMSigninRewardInfo::m_Id},
        {"RewardType", 3, &GMSigninRewardInfo::m_RewardType},
        {"RewardNum", 4, &GMSigninRewardInfo::m_RewardNum},
    };
    return schema;
}

}  // namespace tavrik
