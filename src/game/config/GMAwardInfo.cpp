/*
 * Ties the award row's table columns to the members that the shared row code fills.
 */
#include "game/config/GMAwardInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMAwardInfo>& GMAwardInfo::Schema() {
    static const fw::DataRowSchema<GMAwardInfo> schema{
        {"Id", 1, &GMAwardInfo::m_Id},
        {"AwardNums", 3, &GMAwardInfo::m_AwardNums},
    };
    return schema;
}

}  // namespace tavrik
