#pragma once

#include <cstdint>

#include "game/player/RecordFieldList.h"

namespace tavrik {

// One entry of the fruit bag: a fruit kind and how many of it the player holds.
struct FruitData {
#define TAVRIK_FRUITDATA_FIELDS(X)                                             \
    X(std::int32_t, FruitId, FruitId, 0)     /* fruit id of the fruit table */ \
    X(std::int32_t, FruitNums, FruitNums, 0) /* how many are held */

    TAVRIK_FRUITDATA_FIELDS(TAVRIK_RECORD_MEMBER)

    FruitData() = default;
    FruitData(std::int32_t fruitId, std::int32_t fruitNums)
        : FruitId(fruitId), FruitNums(fruitNums) {}

    bool operator==(const FruitData&) const = default;

    TAVRIK_RECORD_FIELDS(FruitData, TAVRIK_FRUITDATA_FIELDS)
};

}  // namespace tavrik
