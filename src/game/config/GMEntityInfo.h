#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// An entity type: the asset its template is loaded from. Keyed by the entity type id (1001/1002 the
// level, fruit ids the fruits, 2000 + fruit id the merge effects).
// Table "EntityInfo".
class GMEntityInfo : public GMDataRow<GMEntityInfo> {
public:
    // Readable name.
    const std::string& EntityName() const { return m_EntityName; }
    // Entity asset name (the template file without folder and extension).
    const std::string& AssetName() const { return m_AssetName; }

    // The fields in file order: Id, then EntityName, AssetName.
    static const fw::DataRowSchema<GMEntityInfo>& Schema();

private:
    std::string m_EntityName;
    std::string m_AssetName;
};

}  // namespace tavrik
