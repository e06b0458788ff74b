#pragma once

#include <cstdint>
#include <string>

#include "framework/data/DataRowSchema.h"
#include "game/config/GMDataRow.h"

namespace tavrik {

// The physics of one fruit kind. Ids below 100 are the watermelon mode's kinds, ids above 100 the
// sesame mode's.
// Table "FruitInfo".
class GMFruitInfo : public GMDataRow<GMFruitInfo> {
public:
    // Linear drag of the body, 1/s.
    float Drag() const { return m_Drag; }
    // Mass of the body, kg.
    float Mass() const { return m_Mass; }
    // Points listed for the kind (merges score the fruit id instead).
    std::int32_t Score() const { return m_Score; }
    // Weight in the draw of the next fruit, 0..1; 0 = never drawn.
    float Probability() const { return m_Probability; }

    // The fields in file order: Id, then Drag, Mass, Score, Probability.
    static const fw::DataRowSchema<GMFruitInfo>& Schema();

private:
    float m_Drag = 0.f;
    float m_Mass = 0.f;
    std::int32_t m_Score = 0;
    float m_Probability = 0.f;
};

}  // namespace tavrik
