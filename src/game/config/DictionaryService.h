#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/util/TKInstance.h"

namespace tavrik {

class GMQXDictionaryInfo;

// Read-only key/value lookups in the "QXDictionaryInfo" data table, reached through the
// registry's data-table component. It keeps no state of its own; every lookup answers as if the
// key were missing while the table (or the component) is not there.
class DictionaryService : public TKInstance<DictionaryService>, public TKInstanceInterface {
public:
    // Nothing to set up.
    void InitData() override {}

    // The first row in file order whose Key equals key exactly, or null. Rows live as long as
    // their table.
    const GMQXDictionaryInfo* FindDictionaryInfo(std::string_view key) const;
    // That row's Value, or "0" when there is none.
    std::string GetString(std::string_view key) const;
    // GetString(key) as an int32 (0 for a missing key). Throws std::invalid_argument naming the
    // key when the value is not an int32.
    std::int32_t GetInt(std::string_view key) const;
    // GetString(key) as a float in invariant form (0 for a missing key). Throws
    // std::invalid_argument naming the key when the value is not a number.
    float GetFloat(std::string_view key) const;

private:
    friend class TKInstance<DictionaryService>;
    DictionaryService() = default;
};

}  // namespace tavrik
