#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A reward entry. Loaded with the others; no behaviour reads it.
// Table "RewardInfo".
class GMRewardInfo : public GMDataRow<GMRewardInfo> {
public:
    // Reward kind.
    std::int32_t Type() const { return m_Type; }
    // Id within the kind.
    std::int32_t ChildID() const { return m_ChildID; }
    // Amount.
    std::int32_t Count() const { return m_Count; }

    // The fields in file order: Id, then Type, ChildID, Count.
    static const fw::DataRowSchema<GMRewardInfo>& Schema();

private:
    std::int32_t m_Type = 0;
    std::int32_t m_ChildID = 0;
    std::int32_t m_Count = 0;
};

}  // namespace tavrik
