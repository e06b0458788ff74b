/*
 * Maps entity table fields 1, 3 and 4 to row members; field number 2 has no member here.
 */
#include "game/config/GMEntityInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMEntityInfo>& GMEntityInfo::Schema() {
    static const fw::DataRowSchema<GMEntityInfo> schema{
        {"Id", 1, &GMEntityInfo::m_Id},
        {"EntityName", 3, &GMEntityInfo::m_EntityName},
        {"AssetName", 4, &GMEntityInfo::m_AssetName},
    };
    return schema;
}

}  // namespace tavrik
