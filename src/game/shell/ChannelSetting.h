#pragma once

namespace tavrik {

// Distribution channel the build is published on; the publisher SDK bridge derives its
// application name and channel text from it. The values are stored as integers in the
// configuration file, so they never change.
enum class ChannelSetting : int {
    qemt = 0,
    mi = 1,
    tap = 2,
};

}  // namespace tavrik
