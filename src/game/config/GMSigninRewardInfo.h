#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// One day of the seven-day sign-in cycle, in file order.
// Table "SigninRewardInfo".
class GMSigninRewardInfo : public GMDataRow<GMSigninRewardInfo> {
public:
    // Reward kinds separated by '|' (1 fertilizer, 2 hammer, 3 ladder, 4 shake).
    const std::string& RewardType() const { return m_RewardType; }
    // Amounts separated by '|', in the order of the kinds.
    const std::string& RewardNum() const { return m_RewardNum; }

    // The fields in file order: Id, then RewardType, RewardNum.
    static const fw::DataRowSchema<GMSigninRewardInfo>& Schema();

private:
    std::string m_RewardType;
    std::string m_RewardNum;
};

}  // namespace tavrik
