/*
 * Turns UTF-8 text into RGBA images through SDL_ttf. Glyphs are rendered white, so alpha alone
 * holds their coverage, and the drawing methods then write the wanted colours over the white.
 * Outlined also stacks a gradient fill on a wider edge and fits the result to a canvas. SDL_ttf is
 * started on first use but not shut down here; fonts must be closed before TTF_Quit.
 */
#include "TextSprite.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <stdexcept>

namespace assetgen {

namespace {

// Takes ownership of surface and frees it even when the conversion fails.
Image FromSurface(SDL_Surface* surface) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        throw std::runtime_error(std::string("cannot convert text: ") + SDL_GetError());
    }
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows may be padded, so pitch gives the step between them rather than width * 4.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::copy(row, row + rgba->w * 4, img.At(0, y));
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

Image Render(TTF_Font* font, const std::string& utf8) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        throw std::runtime_error(std::string("cannot draw text: ") + TTF_GetError());
    }
    return FromSurface(s);
}

}  // namespace

TextSprite::TextSprite(const std::filesystem::path& file, int ptSize)
    : m_File(file), m_PointSize(ptSize) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    m_Font = TTF_OpenFont(file.c_str(), ptSize);
    // A second handle on the same file, so that the outline setting never reaches the glyphs drawn
    // with m_Font.
    m_Outline = TTF_OpenFont(file.c_str(), ptSize);
    if (!m_Font || !m_Outline) {
        throw std::runtime_error("cannot open font '" + file.string() + "': " + TTF_GetError());
    }
}

TextSprite::~TextSprite() {
    if (m_Font) {
        TTF_CloseFont(m_Font);
    }
    if (m_Outline) {
        TTF_CloseFont(m_Outline);
    }
}

Image TextSprite::Plain(const std::string& utf8, Rgba color) const {
    Image img = Render(m_Font, utf8);
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            std::uint8_t* p = img.At(x, y);
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            // Scales coverage by the colour's alpha: 128 with color.a 128 gives 128 * 128 / 255 =
            // 64.
            p[3] = static_cast<std::uint8_t>(p[3] * color.a / 255);
        }
    }
    return img;
}

// Const, yet it changes the state of the shared fonts, so calls on one object must not overlap.
Image TextSprite::Outlined(const std::string& utf8, Rgba top, Rgba bottom, Rgba outline,
                           int outlinePx, int width, int height) const {
    TTF_SetFontStyle(m_Font, TTF_STYLE_BOLD);
    TTF_SetFontStyle(m_Outline, TTF_STYLE_BOLD);
    TTF_SetFontOutline(m_Outline, outlinePx);
    Image fill = Render(m_Font, utf8);
    Image edge = Render(m_Outline, utf8);
    // Plain draws with m_Font too and would come out bold without this.
    TTF_SetFontStyle(m_Font, TTF_STYLE_NORMAL);

    // Tint: the outline in one colour, the fill with a top-to-bottom gradient over the glyphs'
    // inked rows so the gradient spans the digits, not the font's line box.
    int inkTop = fill.Height(), inkBottom = 0;
    for (int y = 0; y < fill.Height(); ++y) {
        for (int x = 0; x < fill.Width(); ++x) {
            if (fill.At(x, y)[3] > 0) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    }
    for (int y = 0; y < edge.Height(); ++y) {
        for (int x = 0; x < edge.Width(); ++x) {
            std::uint8_t* p = edge.At(x, y);
            p[0] = outline.r;
            p[1] = outline.g;
            p[2] = outline.b;
            p[3] = static_cast<std::uint8_t>(p[3] * outline.a / 255);
        }
    }
    // At least 1, so ink of one row or none does not divide by zero. Ink on rows 20 to 100 gives
    // 80, and row 60 then gets t = 0.5.
    const double span = std::max(1, inkBottom - inkTop);
    for (int y = 0; y < fill.Height(); ++y) {
        const double t = std::clamp((y - inkTop) / span, 0.0, 1.0);
        for (int x = 0; x < fill.Width(); ++x) {
            std::uint8_t* p = fill.At(x, y);
            p[0] = static_cast<std::uint8_t>(top.r + (bottom.r - top.r) * t);
            p[1] = static_cast<std::uint8_t>(top.g + (bottom.g - top.g) * t);
            p[2] = static_cast<std::uint8_t>(top.b + (bottom.b - top.b) * t);
        }
    }
    Image glyphs(edge.Width(), edge.Height());
    glyphs.Blend(edge, 0, 0);
    // The outline widens the text by outlinePx on each side, so the fill shifts by as much to sit
    // inside it.
    glyphs.Blend(fill, outlinePx, outlinePx);

    // Crop to the inked rectangle and centre it on the canvas.
    int x0 = glyphs.Width(), y0 = glyphs.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < glyphs.Height(); ++y) {
        for (int x = 0; x < glyphs.Width(); ++x) {
            if (glyphs.At(x, y)[3] > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    Image canvas(width, height);
    // No pixel had any alpha; the crop size below would be negative.
    if (x1 < 0) {
        return canvas;
    }
    Image ink(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < ink.Height(); ++y) {
        std::copy(glyphs.At(x0, y0 + y), glyphs.At(x0, y0 + y) + ink.Width() * 4, ink.At(0, y));
    }
    if (ink.Width() > width || ink.Height() > height) {
        // The tighter side decides, keeping the proportions: ink of 224x100 on 112x144 gets k =
        // 0.5 and becomes 112x50. Smaller ink is never enlarged.
        const double k = std::min(static_cast<double>(width) / ink.Width(),
                                  static_cast<double>(height) / ink.Height());
        ink = ink.Resized(std::max(1, static_cast<int>(ink.Width() * k)),
                          std::max(1, static_cast<int>(ink.Height() * k)));
    }
    canvas.Blend(ink, (width - ink.Width()) / 2, (height - ink.Height()) / 2);
    return canvas;
}

}  // namespace assetgen
