#pragma once

namespace tavrik {

// Route every advertisement request takes: the publisher SDK bridge or the platform component.
// Readers must treat any other value as "no advertisements at all", so a switch over it needs a
// default branch that requests nothing.
enum class ADSetting : int {
    Kinaro = 0,
    OneSDK = 1,
};

}  // namespace tavrik
