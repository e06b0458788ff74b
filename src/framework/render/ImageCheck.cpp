/*
 * Loads or captures an SDL surface as RGBA32 and answers simple questions about its pixels.
 * LoadPng and Capture hand back owning pointers and throw on failure, while IsBlank, PixelAt and
 * CountDiffering only borrow a surface and accept null. Those three pass the surface through
 * FourBytes first, because Pixel reads exactly four bytes per pixel.
 */
#include "framework/render/ImageCheck.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace fw {

namespace {

// Reads a 32-bit pixel; callers pass surfaces of 4 bytes per pixel (see FourBytes).
std::uint32_t Pixel(const SDL_Surface* s, int x, int y) {
    // Rows are stepped by pitch, not by w * 4, because a surface may pad its rows.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    std::uint32_t v = 0;
    std::memcpy(&v, row + x * 4, 4);
    return v;
}

// Takes ownership of loaded on both paths: it is either wrapped as it is or freed once converted.
// The result is null when the conversion fails, which the caller must check; loaded itself must
// not be null.
ImageCheck::SurfacePtr ToRgba(SDL_Surface* loaded) {
    if (loaded->format->format == SDL_PIXELFORMAT_RGBA32) {
        return ImageCheck::SurfacePtr(loaded);
    }
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return ImageCheck::SurfacePtr(converted);
}

// The surface itself when it has 4 bytes per pixel, else an RGBA32 copy kept in holder.
const SDL_Surface* FourBytes(const SDL_Surface* s, ImageCheck::SurfacePtr& holder) {
    if (s->format->BytesPerPixel == 4) {
        return s;
    }
    // The cast only satisfies SDL's signature. The copy belongs to holder, so holder has to
    // outlive the returned pointer.
    holder.reset(SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_RGBA32, 0));
    if (!holder) {
        throw std::runtime_error(std::string("Cannot convert a surface: ") + SDL_GetError());
    }
    return holder.get();
}

}  // namespace

void ImageCheck::SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

ImageCheck::SurfacePtr ImageCheck::LoadPng(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) {
        throw std::runtime_error("Cannot read the image '" + file.string() +
                                 "': " + IMG_GetError());
    }
    SurfacePtr rgba = ToRgba(loaded);
    if (!rgba) {
        throw std::runtime_error("Cannot convert the image '" + file.string() +
                                 "': " + SDL_GetError());
    }
    return rgba;
}

ImageCheck::SurfacePtr ImageCheck::Capture(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        throw std::runtime_error(std::string("Cannot read the renderer's size: ") + SDL_GetError());
    }
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    // The null test comes first so that shot->pixels is never reached without a surface.
    if (!shot || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                      shot->pitch) != 0) {
        throw std::runtime_error(std::string("Cannot read the renderer's pixels: ") +
                                 SDL_GetError());
    }
    return shot;
}

bool ImageCheck::IsBlank(const SDL_Surface* surface) {
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        return true;
    }
    SurfacePtr holder;
    surface = FourBytes(surface, holder);
    // Raw pixel values are compared, alpha included, so two fully transparent pixels with
    // different colour bytes count as different.
    const std::uint32_t first = Pixel(surface, 0, 0);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (Pixel(surface, x, y) != first) {
                return false;
            }
        }
    }
    return true;
}

bool ImageCheck::IsBlankFile(const std::filesystem::path& file) {
    return IsBlank(LoadPng(file).get());
}

std::optional<SDL_Color> ImageCheck::PixelAt(const SDL_Surface* surface, int x, int y) {
    // Bounds are tested before FourBytes, so a miss costs no conversion.
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return std::nullopt;
    }
    SurfacePtr holder;
    surface = FourBytes(surface, holder);
    SDL_Color c{};
    SDL_GetRGBA(Pixel(surface, x, y), surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

std::size_t ImageCheck::CountDiffering(const SDL_Surface* surface, SDL_Color colour,
                                       int tolerance) {
    std::size_t n = 0;
    if (!surface) {
        return 0;
    }
    SurfacePtr holder;
    // Converting once here means that PixelAt finds four bytes per pixel and does not convert the
    // whole surface again for each pixel.
    surface = FourBytes(surface, holder);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            SDL_Color c = *PixelAt(surface, x, y);
            // The channels promote to int, so a difference can go negative without wrapping. With
            // tolerance 5, a channel of 205 against 200 still matches and 206 counts as differing.
            if (std::abs(c.r - colour.r) > tolerance || std::abs(c.g - colour.g) > tolerance ||
                std::abs(c.b - colour.b) > tolerance || std::abs(c.a - colour.a) > tolerance) {
                ++n;
            }
        }
    }
    return n;
}

}  // namespace fw
