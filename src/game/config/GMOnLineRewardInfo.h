#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// One online reward of the day. Ids run 0, 1, 2 ... in the order of the day.
// Table "OnLineRewardInfo".
class GMOnLineRewardInfo : public GMDataRow<GMOnLineRewardInfo> {
public:
    // Seconds of play until the reward is ready.
    std::int32_t CountDownTime() const { return m_CountDownTime; }
    // Reward kind (not used).
    std::int32_t RewardID() const { return m_RewardID; }
    // Fertilizer paid.
    std::int32_t RewardNum() const { return m_RewardNum; }
    // Non-zero: collecting needs a video.
    std::int32_t IsAD() const { return m_IsAD; }

    // The fields in file order: Id, then CountDownTime, RewardID, RewardNum, IsAD.
    static const fw::DataRowSchema<GMOnLineRewardInfo>& Schema();

private:
    std::int32_t m_CountDownTime = 0;
    std::int32_t m_RewardID = 0;
    std::int32_t m_RewardNum = 0;
    std::int32_t m_IsAD = 0;
};

}  // namespace tavrik
