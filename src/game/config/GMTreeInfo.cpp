/*
 * Describes a tree row's fields in a schema built once, on the first call; the numbering skips 2,
 * so TreeName has 3.
 */
#include "game/config/GMTreeInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMTreeInfo>& GMTreeInfo::Schema() {
    static const fw::DataRowSchema<GMTreeInfo> schema{
        {"Id", 1, &GMTreeInfo::m_Id},
        {"TreeName", 3, &GMTreeInfo::m_TreeName},
        {"FeiLiaoCount", 4, &GMTreeInfo::m_FeiLiaoCount},
        {"Icon", 5, &GMTreeInfo::m_Icon},
        {"Staes", 6, &GMTreeInfo::m_Staes},
    };
    return schema;
}

}  // namespace tavrik
