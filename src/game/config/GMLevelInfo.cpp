/*
 * Maps a level row's id to field 1 and its length to field 3, skipping 2.
 */
#include "game/config/GMLevelInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMLevelInfo>& GMLevelInfo::Schema() {
    static const fw::DataRowSchema<GMLevelInfo> schema{
        {"Id", 1, &GMLevelInfo::m_Id},
        {"Length", 3, &GMLevelInfo::m_Length},
    };
    return schema;
}

}  // namespace tavrik
