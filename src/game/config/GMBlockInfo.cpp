/*
 * Ties the block row's table columns to the members GMDataRow parses, writes and converts.
 */
#include "game/config/GMBlockInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMBlockInfo>& GMBlockInfo::Schema() {
    static const fw::DataRowSchema<GMBlockInfo> schema{
        {"Id", 1, &GMBlockInfo::m_Id},
        {"ZOffset", 3, &GMBlockInfo::m_ZOffset},
    };
    return schema;
}

}  // namespace tavrik
