#pragma once

#include <cstdint>

namespace fw {

// Clock readings for one frame. Game time is scaled (0 pauses it); real time never stops.
struct FrameTime {
    std::int64_t frame = 0;        // frames run so far, this one included
    double realTime = 0.0;         // seconds since start, monotonic
    double gameTime = 0.0;         // seconds of game time since start
    float deltaTime = 0.f;         // game seconds this frame (fixed step x time scale)
    float unscaledDeltaTime = 0.f; // real seconds this frame
    float timeScale = 1.f;
};

}  // namespace fw
