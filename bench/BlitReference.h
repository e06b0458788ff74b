#pragma once

struct SDL_Renderer;

namespace fruviabench {

// Mean milliseconds of one full-screen blit: a w x h texture with varying alpha copied 1:1 and
// alpha-blended onto the renderer's screen, the yardstick drawn frames are measured against.
// Draws directly on the screen (outside any frame).
double FullScreenBlitMillis(SDL_Renderer* renderer, int w, int h, int reps);

}  // namespace fruviabench
