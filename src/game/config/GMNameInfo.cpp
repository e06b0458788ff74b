/*
 * Maps name rows to their members; numbers 1 to 3 are contiguous, with Name directly after the id.
 */
#include "game/config/GMNameInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMNameInfo>& GMNameInfo::Schema() {
    static const fw::DataRowSchema<GMNameInfo> schema{
        {"Id", 1, &GMNameInfo::m_Id},
        {"Name", 2, &GMNameInfo::m_Name},
        {"Type", 3, &GMNameInfo::m_Type},
    };
    return schema;
}

}  // namespace tavrik
