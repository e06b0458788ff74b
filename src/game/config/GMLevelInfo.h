#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A level length. Loaded with the others; no behaviour reads it.
// Table "LevelInfo".
class GMLevelInfo : public GMDataRow<GMLevelInfo> {
public:
    // Level length.
    std::int32_t Length() const { return m_Length; }

    // The fields in file order: Id, then Length.
    static const fw::DataRowSchema<GMLevelInfo>& Schema();

private:
    std::int32_t m_Length = 0;
};

}  // namespace tavrik
