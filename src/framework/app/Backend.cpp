/*
 * Provides the SDL_Renderer that frames are drawn with, on top of either a window or a surface in
 * memory, as picked by Backend::Create. A constructor throws when SDL cannot supply a required
 * piece, so a finished backend has a usable renderer and its methods do not test for null. Present
 * closes each frame, and in the window case the first call also makes the window visible.
 * Destructors release the renderer before the window or surface it draws on.
 */
#include "framework/app/Backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>

#include "framework/app/AppOptions.h"
#include "framework/log/Log.h"

namespace fw {

// Copies the renderer's pixels back into a temporary surface and writes that as PNG, blocking
// until both are done.
bool SaveRendererPng(SDL_Renderer* renderer, const std::string& file) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        Log::Error(std::string("Screenshot failed: ") + SDL_GetError());
        return false;
    }
    // Sized in output pixels, not window points, so a high-DPI screen is captured at full
    // resolution. The format must match the one passed to SDL_RenderReadPixels below, which fills
    // the surface without knowing its layout.
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        Log::Error(std::string("Screenshot failed: ") + SDL_GetError());
        return false;
    }
    // The && keeps a failed read from writing a blank file. Both outcomes reach SDL_FreeSurface.
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                   shot->pitch) == 0 &&
              IMG_SavePNG(shot, file.c_str()) == 0;
    if (!ok) {
        Log::Error("Screenshot '" + file + "' could not be written: " + SDL_GetError());
    }
    SDL_FreeSurface(shot);
    return ok;
}

// The window backend keeps this default; the headless one overrides it with the format of its own
// surface.
std::uint32_t Backend::PixelFormat() const {
    return SDL_PIXELFORMAT_ARGB8888;
}

namespace {

class WindowBackend final : public Backend {
public:
    explicit WindowBackend(const AppOptions& o) {
        // Asks for linear filtering when textures are scaled. SDL reads the hint as each texture
        // is created, so it has to be set before the first one.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        // With both conversions off, one finger press arrives once, as touch, and is not repeated
        // as a mouse click; the same holds the other way round.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            throw std::runtime_error(std::string("Cannot start the video system: ") +
                                     SDL_GetError() + ". Is a display available? Try --headless.");
        }
        // Hidden until the first frame, so a size restored at start-up never shows as a jump.
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
        if (o.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        m_Window = SDL_CreateWindow("Fruvia", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    o.windowWidth, o.windowHeight, flags);
        if (!m_Window) {
            throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
        }
        // With vsync, Present can wait for the display's refresh. The software fallback does not
        // ask for it, so frame pacing must not depend on that wait.
        m_Renderer =
            SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m_Renderer) {
            Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                         "); drawing in software.");
            m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!m_Renderer) {
            throw std::runtime_error(std::string("Cannot create a renderer: ") + SDL_GetError());
        }
        // Makes SDL's own lines and filled rectangles honour alpha; textures carry a blend mode of
        // their own.
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
        SDL_SetWindowMinimumSize(m_Window, kMinWidth, kMinHeight);
    }
    ~WindowBackend() override {
        if (m_Renderer) {
            SDL_DestroyRenderer(m_Renderer);
        }
        if (m_Window) {
            SDL_DestroyWindow(m_Window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* Name() const override { return "window"; }
    bool IsHeadless() const override { return false; }
    SDL_Renderer* Renderer() const override { return m_Renderer; }
    SDL_Window* Window() const override { return m_Window; }
    // Pixels, whereas WindowedSize gives points: a 540x960 window on a display scaled by 2 reports
    // 1080x1920 here.
    Vec2 OutputSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_Renderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    void Present() override {
        SDL_RenderPresent(m_Renderer);
        // Shown only after the first frame has been presented; later calls skip this.
        if (!m_Shown) {
            m_Shown = true;
            SDL_ShowWindow(m_Window);
        }
    }
    bool SaveScreenshot(const std::string& file) override {
        return SaveRendererPng(m_Renderer, file);
    }
    bool IsFullScreen() const override {
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test
        // catches the desktop mode used here too.
        return (SDL_GetWindowFlags(m_Window) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    void SetFullScreen(bool fullScreen) override {
        // A failure is logged and not returned, so callers must ask IsFullScreen for the real
        // state.
        if (SDL_SetWindowFullscreen(m_Window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) !=
            0) {
            Log::Warning(std::string("Cannot change full screen: ") + SDL_GetError());
        }
    }
    Vec2 WindowedSize() const override {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_Window, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    void SetWindowedSize(int width, int height) override {
        SDL_Rect usable{0, 0, 0, 0};
        // SDL returns a negative index on failure; the first display is used then.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(m_Window));
        // Each side is limited alone, so the proportions can change: 540x2000 on a usable area of
        // 1920x1040 becomes 540x1040. If the bounds are unknown or empty, the requested size
        // stands.
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            width = std::min(width, usable.w);
            height = std::min(height, usable.h);
        }
        // The minimum is applied last and wins over the screen limit, so a usable height of 400
        // still gives 480.
        SDL_SetWindowSize(m_Window, std::max(width, kMinWidth), std::max(height, kMinHeight));
        SDL_SetWindowPosition(m_Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

private:
    // The smallest window that still shows the game legibly (points).
    static constexpr int kMinWidth = 270;
    static constexpr int kMinHeight = 480;
    SDL_Window* m_Window = nullptr;
    bool m_Shown = false;
    SDL_Renderer* m_Renderer = nullptr;
};

// Owns a surface of the requested size in pixels and a software renderer that draws straight into
// it. Window() keeps the base class's null.
class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(const AppOptions& o) {
        m_Surface = SDL_CreateRGBSurfaceWithFormat(0, o.windowWidth, o.windowHeight, 32,
                                                   SDL_PIXELFORMAT_RGBA32);
        if (!m_Surface) {
            throw std::runtime_error(std::string("Cannot create the off-screen surface: ") +
                                     SDL_GetError());
        }
        m_Renderer = SDL_CreateSoftwareRenderer(m_Surface);
        if (!m_Renderer) {
            throw std::runtime_error(std::string("Cannot create the software renderer: ") +
                                     SDL_GetError());
        }
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    }
    ~HeadlessBackend() override {
        // The renderer points into the surface, so it has to go first.
        if (m_Renderer) {
            SDL_DestroyRenderer(m_Renderer);
        }
        if (m_Surface) {
            SDL_FreeSurface(m_Surface);
        }
    }
    const char* Name() const override { return "headless"; }
    bool IsHeadless() const override { return true; }
    SDL_Renderer* Renderer() const override { return m_Renderer; }
    Vec2 OutputSize() const override {
        return {static_cast<float>(m_Surface->w), static_cast<float>(m_Surface->h)};
    }
    std::uint32_t PixelFormat() const override { return m_Surface->format->format; }
    // SDL may queue draw calls until they are flushed, so the surface is sure to hold the whole
    // frame only after this call.
    void Present() override { SDL_RenderPresent(m_Renderer); }
    bool SaveScreenshot(const std::string& file) override {
        if (IMG_SavePNG(m_Surface, file.c_str()) != 0) {
            Log::Error("Screenshot '" + file + "' could not be written: " + SDL_GetError());
            return false;
        }
        return true;
    }

private:
    SDL_Surface* m_Surface = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
};

}  // namespace

// The caller owns the result. Options are read during construction and not kept, and a
// constructor's exception passes through.
std::unique_ptr<Backend> Backend::Create(const AppOptions& options) {
    if (options.headless) {
        return std::make_unique<HeadlessBackend>(options);
    }
    return std::make_unique<WindowBackend>(options);
}

}  // namespace fw
