/*
 * Ties the fields of a sound row to its members in a schema built on the first call and shared by
 * later ones.
 */
#include "game/config/GMSoundInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMSoundInfo>& GMSoundInfo::Schema() {
    static const fw::DataRowSchema<GMSoundInfo> schema{
        {"Id", 1, &GMSoundInfo::m_Id},
        {"Sound", 2, &GMSoundInfo::m_Sound},
        {"AssetName", 3, &GMSoundInfo::m_AssetName},
        {"Volume", 4, &GMSoundInfo::m_Volume},
        {"Priority", 5, &GMSoundInfo::m_Priority},
    };
    return schema;
}

}  // namespace tavrik
