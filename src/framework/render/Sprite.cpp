/*
 * Works out which pixels of a texture a sprite covers and how large they are in world units.
 */
#include "framework/render/Sprite.h"

#include <SDL_render.h>

namespace fw {

Sprite Sprite::FromTexture(SDL_Texture* texture, float pixelsPerUnit) {
    Sprite s;
    s.texture = texture;
    s.pixelsPerUnit = pixelsPerUnit;
    return s;
}

SDL_Rect Sprite::SourceRect() const {
    if (rect.w > 0 && rect.h > 0) {
        return rect;
    }
    int w = 0, h = 0;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    return {0, 0, w, h};
}

Vec2 Sprite::WorldSize() const {
    SDL_Rect r = SourceRect();
    // Zero or less falls back to 100, keeping the division finite: 200 x 50 pixels give 2 x 0.5.
    float ppu = pixelsPerUnit > 0.f ? pixelsPerUnit : 100.f;
    return {static_cast<float>(r.w) / ppu, static_cast<float>(r.h) / ppu};
}

}  // namespace fw
