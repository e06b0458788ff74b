/*
 * Describes an interface sound row in a schema built once; Priority is 4 and Volume 5, the reverse
 * of GMSoundInfo, so the lists are not interchangeable.
 */
#include "game/config/GMUISoundInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMUISoundInfo>& GMUISoundInfo::Schema() {
    static const fw::DataRowSchema<GMUISoundInfo> schema{
        {"Id", 1, &GMUISoundInfo::m_Id},
        {"Sound", 2, &GMUISoundInfo::m_Sound},
        {"AssetName", 3, &GMUISoundInfo::m_AssetName},
        {"Priority", 4, &GMUISoundInfo::m_Priority},
        {"Volume", 5, &GMUISoundInfo::m_Volume},
    };
    return schema;
}

}  // namespace tavrik
