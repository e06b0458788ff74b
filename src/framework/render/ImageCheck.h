#pragma once

#include <SDL_pixels.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

struct SDL_Renderer;
struct SDL_Surface;

namespace fw {

// Reading pictures back for checks: whether a screenshot shows anything, what colour a pixel
// has, how many pixels differ from the background. Surfaces come back as RGBA32.
class ImageCheck {
public:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const;
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

    // A PNG file as RGBA32. Throws std::runtime_error naming the file when it cannot be read.
    static SurfacePtr LoadPng(const std::filesystem::path& file);
    // What the renderer's current target holds now (SDL_RenderReadPixels). Throws
    // std::runtime_error with SDL's reason on failure.
    static SurfacePtr Capture(SDL_Renderer* renderer);

    // True when every pixel has the same colour (an empty surface counts as blank).
    static bool IsBlank(const SDL_Surface* surface);
    // IsBlank of a PNG file; throws like LoadPng.
    static bool IsBlankFile(const std::filesystem::path& file);
    // Colour at (x, y); nullopt outside the surface.
    static std::optional<SDL_Color> PixelAt(const SDL_Surface* surface, int x, int y);
    // Pixels whose channels differ from colour by more than tolerance (0..255) in any channel.
    static std::size_t CountDiffering(const SDL_Surface* surface, SDL_Color colour,
                                      int tolerance = 0);
};

}  // namespace fw
