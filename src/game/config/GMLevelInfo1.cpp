/*
 * Describes this table's rows with its own schema object, using the field numbers 1 and 3.
 */
#include "game/config/GMLevelInfo1.h"

namespace tavrik {

const fw::DataRowSchema<GMLevelInfo1>& GMLevelInfo1::Schema() {
    static const fw::DataRowSchema<GMLevelInfo1> schema{
        {"Id", 1, &GMLevelInfo1::m_Id},
        {"Length", 3, &GMLevelInfo1::m_Length},
    };
    return schema;
}

}  // namespace tavrik
