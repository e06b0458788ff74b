#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A read-only key/value pair.
// Table "QXDictionaryInfo".
class GMQXDictionaryInfo : public GMDataRow<GMQXDictionaryInfo> {
public:
    // The key.
    const std::string& Key() const { return m_Key; }
    // The value.
    const std::string& Value() const { return m_Value; }

    // The fields in file order: Id, then Key, Value.
    static const fw::DataRowSchema<GMQXDictionaryInfo>& Schema();

private:
    std::string m_Key;
    std::string m_Value;
};

}  // namespace tavrik
