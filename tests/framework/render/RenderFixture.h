#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/app/App.h"
#include "framework/render/Camera.h"
#include "framework/render/ImageCheck.h"
#include "framework/render/RenderSystem.h"
#include "framework/scene/Node.h"
#include "support/TempDir.h"

namespace rendertest {

// A headless app of 100 x 200 pixels cleared to black, a scene updated in the Logic stage, a
// render system and a camera of orthographic size 10 at the origin: 10 pixels per world unit,
// world (0, 0) at pixel (50, 100).
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 200;

    void SetUp() override {
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_Dir.Path().string();
        o.assetDir = m_Dir.Path().string();
        o.windowWidth = kWidth;
        o.windowHeight = kHeight;
        o.seed = 7;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        m_App->SetClearColor(0, 0, 0);
        m_Scene = std::make_unique<fw::Scene>();
        m_App->AddStage(fw::FrameStage::Logic, "scene",
                        [this](const fw::FrameTime& t) { m_Scene->Update(t); });
        m_Render = std::make_unique<fw::RenderSystem>(*m_App, *m_Scene);
        m_Camera = m_Scene->Root().CreateChild("Camera")->AddComponent<fw::Camera>(10.f);
        m_Render->SetMainCamera(m_Camera);
    }

    void TearDown() override {
        m_Render.reset();
        m_Scene.reset();
        for (SDL_Texture* t : m_Textures) {
            SDL_DestroyTexture(t);
        }
        m_Textures.clear();
        m_App.reset();
    }

    SDL_Renderer* Renderer() { return m_App->GetBackend().Renderer(); }

    // A w x h texture whose pixel (x, y) (y down) has colour fn(x, y).
    SDL_Texture* MakeTexture(int w, int h, const std::function<SDL_Color(int, int)>& fn) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                SDL_Color c = fn(x, y);
                auto* px = static_cast<Uint32*>(s->pixels) + y * (s->pitch / 4) + x;
                *px = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
            }
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(Renderer(), s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        m_Textures.push_back(t);
        return t;
    }
    SDL_Texture* SolidTexture(int w, int h, SDL_Color c) {
        return MakeTexture(w, h, [c](int, int) { return c; });
    }

    // Runs one frame and reads what it drew.
    fw::ImageCheck::SurfacePtr Frame() {
        m_App->RunFrames(1);
        return fw::ImageCheck::Capture(Renderer());
    }

    fwtest::TempDir m_Dir;
    std::unique_ptr<fw::App> m_App;
    std::unique_ptr<fw::Scene> m_Scene;
    std::unique_ptr<fw::RenderSystem> m_Render;
    fw::Camera* m_Camera = nullptr;
    std::vector<SDL_Texture*> m_Textures;
};

// Matchers on pixels read back from a frame.
inline bool SameColor(SDL_Color a, SDL_Color b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

constexpr SDL_Color kBlack{0, 0, 0, 255};
constexpr SDL_Color kRed{255, 0, 0, 255};
constexpr SDL_Color kGreen{0, 255, 0, 255};
constexpr SDL_Color kBlue{0, 0, 255, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};

}  // namespace rendertest
