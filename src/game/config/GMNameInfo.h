#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A name for generated players. Loaded with the others; no behaviour reads it.
// Table "NameInfo".
class GMNameInfo : public GMDataRow<GMNameInfo> {
public:
    // The name.
    const std::string& Name() const { return m_Name; }
    // Name kind.
    std::int32_t Type() const { return m_Type; }

    // The fields in file order: Id, then Name, Type.
    static const fw::DataRowSchema<GMNameInfo>& Schema();

private:
    std::string m_Name;
    std::int32_t m_Type = 0;
};

}  // namespace tavrik
