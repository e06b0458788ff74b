/*
 * Hands out descending entity ids from one shared counter, and builds spawn records that either
 * take a chosen id or draw the next one from it.
 */
#include "game/config/EntityData.h"

#include <limits>
#include <stdexcept>

namespace tavrik {

std::int32_t EntityExtensionBase::GenerateSerialId() {
    // Tested before the decrement, because going below the int32 minimum would be undefined
    // behaviour.
    if (s_SerialId == std::numeric_limits<std::int32_t>::min()) {
        throw std::overflow_error("EntityExtensionBase: generated entity ids are used up");
    }
    return --s_SerialId;
}

void EntityExtensionBase::ResetSerialId() {
    s_SerialId = -1;
}

EntityData::EntityData(std::int32_t entityId, std::int32_t typeId)
    : m_Id(entityId), m_TypeId(typeId) {}

EntityData::EntityData(std::int32_t typeId)
    : m_Id(EntityExtensionBase::GenerateSerialId()), m_TypeId(typeId) {}

}  // namespace tavrik
