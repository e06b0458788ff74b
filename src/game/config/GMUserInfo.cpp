/*
 * Describes a user parameter row in a schema built once; number 2 is skipped.
 */
#include "game/config/GMUserInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMUserInfo>& GMUserInfo::Schema() {
    static const fw::DataRowSchema<GMUserInfo> schema{
        {"Id", 1, &GMUserInfo::m_Id},
        {"InitValue", 3, &GMUserInfo::m_InitValue},
    };
    return schema;
}

}  // namespace tavrik
