#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// A score threshold per mode with the share of players beaten; rows are read in file order and the
// first whose threshold is at least the score applies.
// Table "RankInfo".
class GMRankInfo : public GMDataRow<GMRankInfo> {
public:
    // Score threshold, watermelon mode.
    std::int32_t WatermelonScore() const { return m_WatermelonScore; }
    // Lowest share beaten, percent.
    std::int32_t WatermelonMinRank() const { return m_WatermelonMinRank; }
    // Highest share beaten, percent.
    std::int32_t WatermelonMaxRank() const { return m_WatermelonMaxRank; }
    // Score threshold, sesame mode.
    std::int32_t SesameScore() const { return m_SesameScore; }
    // Lowest share beaten, percent.
    std::int32_t SesameMinRank() const { return m_SesameMinRank; }
    // Highest share beaten, percent.
    std::int32_t SesameMaxRank() const { return m_SesameMaxRank; }

    // The fields in file order: Id, then WatermelonScore, WatermelonMinRank, WatermelonMaxRank,
    // SesameScore, SesameMinRank, SesameMaxRank.
    static const fw::DataRowSchema<GMRankInfo>& Schema();

private:
    std::int32_t m_WatermelonScore = 0;
    std::int32_t m_WatermelonMinRank = 0;
    std::int32_t m_WatermelonMaxRank = 0;
    std::int32_t m_SesameScore = 0;
    std::int32_t m_SesameMinRank = 0;
    std::int32_t m_SesameMaxRank = 0;
};

}  // namespace tavrik
