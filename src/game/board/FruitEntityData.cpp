/*
 * Builds the spawn record of a fruit: the id goes to the base class as the entity's type id and is
 * kept again as the value, and Make passes the same arguments on unchanged to hand out the record
 * in a shared pointer.
 */
#include "game/board/FruitEntityData.h"

namespace tavrik {

FruitEntityData::FruitEntityData(std::int32_t fruitId, FruitCreateType createType,
                                 std::int32_t comboNum, bool firstFruit, const fw::Vec3& position)
    : EntityData(fruitId),
      value(fruitId),
      fruitCreateType(createType),
      ComboNum(comboNum),
      isFirstFruit(firstFruit) {
    SetPosition(position);
}

std::shared_ptr<FruitEntityData> FruitEntityData::Make(std::int32_t fruitId,
                                                       FruitCreateType createType,
                                                       std::int32_t comboNum, bool firstFruit,
                                                       const fw::Vec3& position) {
    return std::make_shared<FruitEntityData>(fruitId, createType, comboNum, firstFruit, position);
}

}  // namespace tavrik
