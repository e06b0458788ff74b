/*
 * Maps effect rows to members: a float life time at field 3 and an integer sound id at 4.
 */
#include "game/config/GMQXEffectInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMQXEffectInfo>& GMQXEffectInfo::Schema() {
    static const fw::DataRowSchema<GMQXEffectInfo> schema{
        {"Id", 1, &GMQXEffectInfo::m_Id},
        {"DestructionTime", 3, &GMQXEffectInfo::m_DestructionTime},
        {"EffectSound", 4, &GMQXEffectInfo::m_EffectSound},
    };
    return schema;
}

}  // namespace tavrik
