#pragma once

#include <any>
#include <cstdint>
#include <vector>

#include "framework/event/GameEventArgs.h"

namespace tavrik {

// A command to the next-fruit preview. ForeknowID picks the command; Args carries its values:
//   1 [bool hide]                     fade the preview out (true) or back in (false)
//   2 [fw::Vec3 world position]       fly the preview image to the birth position
//   3 [int current, int next, bool]   the fruit to drop, the one after it, show the next now
//   4 [bool on]                       switch the preview on or off
//   5 []                              show the preview button if a watermelon was ever made
class ForeknowNextFruitStateEventArgs : public fw::GameEvent<ForeknowNextFruitStateEventArgs> {
public:
    // The command ids.
    static constexpr std::int32_t FadeId = 1;
    static constexpr std::int32_t MoveId = 2;
    static constexpr std::int32_t FruitsId = 3;
    static constexpr std::int32_t SwitchId = 4;
    static constexpr std::int32_t RefreshButtonId = 5;

    ForeknowNextFruitStateEventArgs(std::int32_t foreknowId, std::vector<std::any> args)
        : ForeknowID(foreknowId), Args(std::move(args)) {}

    std::int32_t ForeknowID;
    std::vector<std::any> Args;
};

}  // namespace tavrik
