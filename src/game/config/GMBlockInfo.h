#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A board block's depth offset. Loaded with the others; no behaviour reads it.
// Table "BlockInfo".
class GMBlockInfo : public GMDataRow<GMBlockInfo> {
public:
    // Depth offset, world units.
    float ZOffset() const { return m_ZOffset; }

    // The fields in file order: Id, then ZOffset.
    static const fw::DataRowSchema<GMBlockInfo>& Schema();

private:
    float m_ZOffset = 0.f;
};

}  // namespace tavrik
