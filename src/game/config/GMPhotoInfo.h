#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A picture of the photo screen: 1 first watermelon, 2 combo, 3 two watermelons, 4..10 random
// pictures.
// Table "PhotoInfo".
class GMPhotoInfo : public GMDataRow<GMPhotoInfo> {
public:
    // Texture asset name.
    const std::string& AssetName() const { return m_AssetName; }

    // The fields in file order: Id, then AssetName.
    static const fw::DataRowSchema<GMPhotoInfo>& Schema();

private:
    std::string m_AssetName;
};

}  // namespace tavrik
