/*
 * Maps dictionary rows to members: Key at field 3 and Value at 4, beside the integer id at 1.
 */
#include "game/config/GMQXDictionaryInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMQXDictionaryInfo>& GMQXDictionaryInfo::Schema() {
    static const fw::DataRowSchema<GMQXDictionaryInfo> schema{
        {"Id", 1, &GMQXDictionaryInfo::m_Id},
        {"Key", 3, &GMQXDictionaryInfo::m_Key},
        {"Value", 4, &GMQXDictionaryInfo::m_Value},
    };
    return schema;
}

}  // namespace tavrik
