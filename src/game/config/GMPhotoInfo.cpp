/*
 * Maps a picture row's id to field 1 and its texture asset name to field 3.
 */
#include "game/config/GMPhotoInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMPhotoInfo>& GMPhotoInfo::Schema() {
    static const fw::DataRowSchema<GMPhotoInfo> schema{
        {"Id", 1, &GMPhotoInfo::m_Id},
        {"AssetName", 3, &GMPhotoInfo::m_AssetName},
    };
    return schema;
}

}  // namespace tavrik
