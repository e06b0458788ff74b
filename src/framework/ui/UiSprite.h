#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Vector.h"

struct SDL_Texture;

namespace fw {

// 9-slice insets of a sprite, texture pixels: the corners keep their size, the edges stretch
// one way and the middle both ways.
struct UiSpriteBorder {
    float left = 0.f;
    float bottom = 0.f;
    float right = 0.f;
    float top = 0.f;
    bool Any() const { return left > 0.f || bottom > 0.f || right > 0.f || top > 0.f; }
};

// A picture UI images draw: a region of a texture, its slice insets and where it came from (so
// a grey copy can be made from the file). The texture is borrowed from the resource component.
struct UiSprite {
    std::string name;         // "panel", "Game/Fruit/fruit1"
    std::string logicalPath;  // file it was read from; empty for sprites made in code
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{0, 0, 0, 0};  // region of the texture, pixels
    Vec2 textureSize;           // pixels of the whole texture
    float pixelsPerUnit = 100.f;
    UiSpriteBorder border;

    // Size of the region, pixels (one canvas pixel each at native size).
    Vec2 PixelSize() const { return {static_cast<float>(rect.w), static_cast<float>(rect.h)}; }
    bool Valid() const { return texture != nullptr && rect.w > 0 && rect.h > 0; }
};

// The alpha channel of a picture, read back from its file, for touches that must land on the
// visible part of an image.
struct UiAlphaMask {
    int width = 0;                    // pixels
    int height = 0;                   // pixels
    std::vector<std::uint8_t> alpha;  // row by row from the top, 0..255

    // Alpha (0..1) at texture coordinates u, v (0..1, v down); 0 outside.
    float At(float u, float v) const {
        if (width <= 0 || height <= 0 || u < 0.f || v < 0.f || u > 1.f || v > 1.f) {
            return 0.f;
        }
        const int x = u >= 1.f ? width - 1 : static_cast<int>(u * static_cast<float>(width));
        const int y = v >= 1.f ? height - 1 : static_cast<int>(v * static_cast<float>(height));
        return static_cast<float>(
                   alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)]) /
               255.f;
    }
};

}  // namespace fw
