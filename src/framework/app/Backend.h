#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/Vector.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;

namespace fw {

struct AppOptions;

// Where frames go: a real window with an accelerated renderer, or an off-screen surface drawn by
// SDL's software renderer. Both give the same SDL_Renderer interface to the rest of the framework.
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsHeadless() const = 0;
    virtual SDL_Renderer* Renderer() const = 0;
    virtual SDL_Window* Window() const { return nullptr; }
    // Size of the drawable area in pixels (may differ from the window size on high-DPI screens).
    virtual Vec2 OutputSize() const = 0;
    // The window: full screen (desktop resolution) or not, and its size in window points when
    // it is not full screen. Without a window: never full screen, the surface's size.
    virtual bool IsFullScreen() const { return false; }
    virtual void SetFullScreen(bool /*fullScreen*/) {}
    virtual Vec2 WindowedSize() const { return OutputSize(); }
    // Resizes the window (points, clamped to the usable screen) while not full screen.
    virtual void SetWindowedSize(int /*width*/, int /*height*/) {}
    // Pixel format of what is drawn into (SDL_PIXELFORMAT_*); textures that are composed and
    // copied to the screen use it so they blend exactly the same way.
    virtual std::uint32_t PixelFormat() const;
    // Shows the frame (window) or keeps it in the surface (headless).
    virtual void Present() = 0;
    // Saves what was last drawn as a PNG file. Returns false and logs on failure.
    virtual bool SaveScreenshot(const std::string& file) = 0;

    // Creates the backend the options ask for; throws std::runtime_error with SDL's reason.
    static std::unique_ptr<Backend> Create(const AppOptions& options);
};

// Saves the renderer's current target as PNG (shared by both backends).
bool SaveRendererPng(SDL_Renderer* renderer, const std::string& file);

}  // namespace fw
