#pragma once

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace fruviabench {

// The yardstick drawn frames are measured against: a w x h texture with varying alpha copied
// 1:1 and alpha-blended onto an RGBA screen of its size (the headless backend's format), drawn
// by its own software renderer so it never disturbs a game's screen.
class BlitReference {
public:
    BlitReference(int w = 540, int h = 960);
    ~BlitReference();
    BlitReference(const BlitReference&) = delete;
    BlitReference& operator=(const BlitReference&) = delete;

    // One blit, flushed; returns its time in milliseconds.
    double Blit();

private:
    SDL_Surface* m_Screen = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
    SDL_Texture* m_Texture = nullptr;
};

}  // namespace fruviabench
