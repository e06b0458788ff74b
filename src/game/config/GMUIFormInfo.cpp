/*
 * Maps the fields of a UI form row to its members in a schema built on first use; number 2 is
 * skipped, so AssetName has 3.
 */
#include "game/config/GMUIFormInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMUIFormInfo>& GMUIFormInfo::Schema() {
    static const fw::DataRowSchema<GMUIFormInfo> schema{
        {"Id", 1, &GMUIFormInfo::m_Id},
        {"AssetName", 3, &GMUIFormInfo::m_AssetName},
        {"UIGroupName", 4, &GMUIFormInfo::m_UIGroupName},
        {"AllowMultiInstance", 5, &GMUIFormInfo::m_AllowMultiInstance},
        {"PauseCoveredUIForm", 6, &GMUIFormInfo::m_PauseCoveredUIForm},
    };
    return schema;
}

}  // namespace tavrik
