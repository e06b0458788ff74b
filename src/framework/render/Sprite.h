#pragma once

#include <SDL_rect.h>

#include "framework/core/Vector.h"

struct SDL_Texture;

namespace fw {

// A region of a texture with a pivot and a scale from pixels to world units. The texture is
// borrowed (the resource component owns it).
struct Sprite {
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{0, 0, 0, 0};  // region of the texture, pixels; w or h 0 = the whole texture
    Vec2 pivot{0.5f,
               0.5f};  // point the node's position lands on; (0,0) bottom-left, (1,1) top-right
    float pixelsPerUnit = 100.f;  // texture pixels per world unit

    // The whole texture, pivot centred.
    static Sprite FromTexture(SDL_Texture* texture, float pixelsPerUnit = 100.f);
    // The region actually used, pixels (the whole texture when rect is empty).
    SDL_Rect SourceRect() const;
    // Natural size, world units.
    Vec2 WorldSize() const;
    bool Valid() const { return texture != nullptr; }
};

}  // namespace fw
