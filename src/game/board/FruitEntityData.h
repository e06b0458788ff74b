#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/Vector.h"
#include "game/config/EntityData.h"

namespace tavrik {

// How a fruit came to be.
enum class FruitCreateType : std::int32_t {
    Born = 0,   // the fruit to drop: follows the finger, does not fall
    Merge = 1,  // made by a merge or a grow: falls and collides from the start
};

// The spawn record of a fruit entity. Its type id is its fruit id, whose "EntityInfo" row names
// the template of that kind.
class FruitEntityData : public EntityData {
public:
    // A fruit with a generated id (EntityExtensionBase::GenerateSerialId) at a local position.
    FruitEntityData(std::int32_t fruitId, FruitCreateType createType, std::int32_t comboNum,
                    bool firstFruit, const fw::Vec3& position);

    std::int32_t value = 0;  // fruit id: 1..11 (watermelon mode) or 101..111 (sesame mode)
    FruitCreateType fruitCreateType = FruitCreateType::Born;
    std::int32_t ComboNum = 0;  // merges in a row, without a drop between, that made this fruit
    bool isFirstFruit = false;  // the first fruit of a level

    // The same, as the shared pointer entities are shown with.
    static std::shared_ptr<FruitEntityData> Make(std::int32_t fruitId, FruitCreateType createType,
                                                 std::int32_t comboNum, bool firstFruit,
                                                 const fw::Vec3& position);
};

}  // namespace tavrik
