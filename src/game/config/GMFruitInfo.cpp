/*
 * Ties each fruit row's physics and draw weight to field numbers 1 and 3 to 6, through one schema
 * shared by all callers.
 */
#include "game/config/GMFruitInfo.h"

namespace tavrik {

const fw::DataRowSchema<GMFruitInfo>& GMFruitInfo::Schema() {
    static const fw::DataRowSchema<GMFruitInfo> schema{
        {"Id", 1, &GMFruitInfo::m_Id},
        {"Drag", 3, &GMFruitInfo::m_Drag},
        {"Mass", 4, &GMFruitInfo::m_Mass},
        {"Score", 5, &GMFruitInfo::m_Score},
        {"Probability", 6, &GMFruitInfo::m_Probability},
    };
    return schema;
}

}  // namespace tavrik
