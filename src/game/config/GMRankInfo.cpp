/*
 * Maps rank rows to their members. Each mode takes three consecutive fields in the order score,
 * minimum, maximum: 3 to 5 for watermelon and 6 to 8 for sesame.
 */
#include "game/config/GMRankInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMRankInfo>& GMRankInfo::Schema() {
    static const fw::DataRowSchema<GMRankInfo> schema{
        {"Id", 1, &GMRankInfo::m_Id},
        {"WatermelonScore", 3, &GMRankInfo::m_WatermelonScore},
        {"WatermelonMinRank", 4, &GMRankInfo::m_WatermelonMinRank},
        {"WatermelonMaxRank", 5, &GMRankInfo::m_WatermelonMaxRank},
        {"SesameScore", 6, &GMRankInfo::m_SesameScore},
        {"SesameMinRank", 7, &GMRankInfo::m_SesameMinRank},
        {"SesameMaxRank", 8, &GMRankInfo::m_SesameMaxRank},
    };
    return schema;
}

}  // namespace tavrik
