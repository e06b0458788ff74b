#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// An award amount. Loaded with the others; no behaviour reads it.
// Table "AwardInfo".
class GMAwardInfo : public GMDataRow<GMAwardInfo> {
public:
    // How many of the award are given.
    std::int32_t AwardNums() const { return m_AwardNums; }

    // The fields in file order: Id, then AwardNums.
    static const fw::DataRowSchema<GMAwardInfo>& Schema();

private:
    std::int32_t m_AwardNums = 0;
};

}  // namespace tavrik
