#pragma once

#include <cstdint>

namespace tavrik {

// The two ways fruits merge: up from the smallest fruit to the watermelon (ids 1..11), or down
// to the sesame (ids 101..111), which opens once the player has made a watermelon.
enum class MergeMode : std::int32_t {
    MergeWatermelon = 0,
    MergeSesame = 1,
};

}  // namespace tavrik
