/*
 * Maps the music table's rows to their members. Field numbers run from 1 to 5 without a gap, so
 * Sound sits at 2.
 */
#include "game/config/GMMusicInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMMusicInfo>& GMMusicInfo::Schema() {
    static const fw::DataRowSchema<GMMusicInfo> schema{
        {"Id", 1, &GMMusicInfo::m_Id},
        {"Sound", 2, &GMMusicInfo::m_Sound},
        {"AssetName", 3, &GMMusicInfo::m_AssetName},
        {"Priority", 4, &GMMusicInfo::m_Priority},
        {"Volume", 5, &GMMusicInfo::m_Volume},
    };
    return schema;
}

}  // namespace tavrik
