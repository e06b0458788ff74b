#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A level length of the second level set. Loaded with the others; no behaviour reads it.
// Table "LevelInfo1".
class GMLevelInfo1 : public GMDataRow<GMLevelInfo1> {
public:
    // Level length.
    std::int32_t Length() const { return m_Length; }

    // The fields in file order: Id, then Length.
    static const fw::DataRowSchema<GMLevelInfo1>& Schema();

private:
    std::int32_t m_Length = 0;
};

}  // namespace tavrik
