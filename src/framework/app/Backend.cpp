#include "framework/app/Backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <stdexcept>

#include "framework/app/AppOptions.h"
#include "framework/log/Log.h"

namespace fw {

bool SaveRendererPng(SDL_Renderer* renderer, const std::string& file) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        Log::Error(std::string("Screenshot failed: ") + SDL_GetError());
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        Log::Error(std::string("Screenshot failed: ") + SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                   shot->pitch) == 0 &&
              IMG_SavePNG(shot, file.c_str()) == 0;
    if (!ok) {
        Log::Error("Screenshot '" + file + "' could not be written: " + SDL_GetError());
    }
    SDL_FreeSurface(shot);
    return ok;
}

std::uint32_t Backend::PixelFormat() const {
    return SDL_PIXELFORMAT_ARGB8888;
}

namespace {

class WindowBackend final : public Backend {
public:
    explicit WindowBackend(const AppOptions& o) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            throw std::runtime_error(std::string("Cannot start the video system: ") +
                                     SDL_GetError() +
                                     ". Is a display available? Try --headless.");
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        }
        m_Window = SDL_CreateWindow("Fruvia", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    o.windowWidth, o.windowHeight, flags);
        if (!m_Window) {
            throw std::runtime_error(std::string("Cannot open the window: ") + SDL_GetError());
        }
        m_Renderer = SDL_CreateRenderer(m_Window, -1,
                                        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!m_Renderer) {
            Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                         "); drawing in software.");
            m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!m_Renderer) {
            throw std::runtime_error(std::string("Cannot create a renderer: ") + SDL_GetError());
        }
        SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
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
    Vec2 OutputSize() const override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_Renderer, &w, &h);
        return {static_cast<float>(w), static_cast<float>(h)};
    }
    void Present() override { SDL_RenderPresent(m_Renderer); }
    bool SaveScreenshot(const std::string& file) override {
        return SaveRendererPng(m_Renderer, file);
    }

private:
    SDL_Window* m_Window = nullptr;
    SDL_Renderer* m_Renderer = nullptr;
};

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

std::unique_ptr<Backend> Backend::Create(const AppOptions& options) {
    if (options.headless) {
        return std::make_unique<HeadlessBackend>(options);
    }
    return std::make_unique<WindowBackend>(options);
}

}  // namespace fw
