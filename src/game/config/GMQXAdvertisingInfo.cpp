/*
 * Maps ad description rows to their members: the id at field 1 and three texts at 3 to 5, with 2
 * left unmapped.
 */
#include "game/config/GMQXAdvertisingInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMQXAdvertisingInfo>& GMQXAdvertisingInfo::Schema() {
    static const fw::DataRowSchema<GMQXAdvertisingInfo> schema{
        {"Id", 1, &GMQXAdvertisingInfo::m_Id},
        {"AdType", 3, &GMQXAdvertisingInfo::m_AdType},
        {"AdPosition", 4, &GMQXAdvertisingInfo::m_AdPosition},
        {"AdPositionType", 5, &GMQXAdvertisingInfo::m_AdPositionType},
    };
    return schema;
}

}  // namespace tavrik
