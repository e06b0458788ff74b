/*
 * Maps statistics rows to their members: two integers at fields 3 and 4, then two format texts at
 * 5 and 6, stored unfilled.
 */
#include "game/config/GMQXStatisticsInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMQXStatisticsInfo>& GMQXStatisticsInfo::Schema() {
    static const fw::DataRowSchema<GMQXStatisticsInfo> schema{
        {"Id", 1, &GMQXStatisticsInfo::m_Id},
        {"EventId", 3, &GMQXStatisticsInfo::m_EventId},
        {"Idx", 4, &GMQXStatisticsInfo::m_Idx},
        {"Key", 5, &GMQXStatisticsInfo::m_Key},
        {"Parameter", 6, &GMQXStatisticsInfo::m_Parameter},
    };
    return schema;
}

}  // namespace tavrik
