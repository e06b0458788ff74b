#pragma once

namespace tavrik {

// Channel reported to the game-analytics service; it also picks which analytics application id
// is used (the three first channels share one id, Android_Tap has its own).
enum class TDGAChannelSetting : int {
    IOS = 0,
    Android_Qemt = 1,
    Android_Mi = 2,
    Android_Tap = 3,
};

}  // namespace tavrik
