#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "Image.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

// Draws short texts with SDL_ttf: labels of the contact sheet and the outlined number sprites
// (countdown digits), which SVG cannot draw because nanosvg has no text.
class TextSprite {
public:
    struct Rgba {
        std::uint8_t r = 255, g = 255, b = 255, a = 255;
    };

    // Opens file at ptSize points; throws std::runtime_error when it cannot.
    TextSprite(const std::filesystem::path& file, int ptSize);
    ~TextSprite();
    TextSprite(const TextSprite&) = delete;
    TextSprite& operator=(const TextSprite&) = delete;

    // utf8 in one colour, tightly sized.
    Image Plain(const std::string& utf8, Rgba color) const;
    // utf8 filled with a vertical gradient from top to bottom colour, with an outline of
    // outlinePx pixels in outline colour, centred on a canvas of width x height pixels.
    Image Outlined(const std::string& utf8, Rgba top, Rgba bottom, Rgba outline, int outlinePx,
                   int width, int height) const;

private:
    TTF_Font* m_Font = nullptr;
    TTF_Font* m_Outline = nullptr;
    std::filesystem::path m_File;
    int m_PointSize = 0;  // points
};

}  // namespace assetgen
