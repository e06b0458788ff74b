#pragma once

#include <vector>

#include "game/player/FruitData.h"
#include "game/player/RecordFieldList.h"

namespace tavrik {

// The fruit bag, stored under "PlayerFruitData". Nothing loads or creates it at start-up; it is
// written only when a bag count changes (PlayerService::ChangeFruitNum).
struct PlayerFruitData {
#define TAVRIK_PLAYERFRUITDATA_FIELDS(X) X(std::vector<FruitData>, MyFruit, MyFruit, {})

    TAVRIK_PLAYERFRUITDATA_FIELDS(TAVRIK_RECORD_MEMBER)

    bool operator==(const PlayerFruitData&) const = default;

    TAVRIK_RECORD_FIELDS(PlayerFruitData, TAVRIK_PLAYERFRUITDATA_FIELDS)
};

}  // namespace tavrik
