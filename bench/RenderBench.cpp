// Cost of drawing the board: sprites through the render system in the headless backend.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameBoard.h"
#include "framework/app/App.h"
#include "framework/core/Random.h"
#include "framework/log/Log.h"
#include "framework/render/Camera.h"
#include "framework/render/RenderSystem.h"
#include "framework/render/SpriteRenderer.h"

namespace {

// A headless app of the default window size with a scene of `count` textured sprites spread
// over a 10 x 16 unit board, every fourth one turned.
class SpriteBoard {
public:
    explicit SpriteBoard(int count) {
        fruviabench::GameBoard::ReleaseShared();  // one app at a time
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "fruvia-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::abort();
        }
        m_DataDir = tmpl;
        fw::Log::SetStderr(false);
        fw::AppOptions o;
        o.headless = true;
        o.dataDir = m_DataDir.string();
        o.assetDir = FRUVIA_ASSET_DIR;
        o.seed = 1;
        m_App = std::make_unique<fw::App>(o);
        m_App->Init();
        m_Render = std::make_unique<fw::RenderSystem>(*m_App, m_Scene);
        auto* camera = m_Scene.Root().CreateChild("Camera")->AddComponent<fw::Camera>(9.6f);
        m_Render->SetMainCamera(camera);

        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 230, 80, 60, 255));
        m_Texture = SDL_CreateTextureFromSurface(m_App->GetBackend().Renderer(), s);
        SDL_FreeSurface(s);
        for (int i = 0; i < count; ++i) {
            fw::Node* n = m_Scene.Root().CreateChild("Fruit");
            n->SetLocalPosition({fw::Random::Range(-5.f, 5.f), fw::Random::Range(-8.f, 8.f)});
            if (i % 4 == 0) {
                n->SetLocalRotation(fw::Random::Range(0.f, 360.f));
            }
            auto* sprite =
                n->AddComponent<fw::SpriteRenderer>(fw::Sprite::FromTexture(m_Texture, 64.f));
            sprite->SetOrderInLayer(i % 7);
        }
    }
    ~SpriteBoard() {
        m_Render.reset();
        SDL_DestroyTexture(m_Texture);
        m_App.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_DataDir, ec);
    }
    fw::App& GetApp() { return *m_App; }
    fw::RenderSystem& Render() { return *m_Render; }

private:
    std::filesystem::path m_DataDir;
    std::unique_ptr<fw::App> m_App;
    fw::Scene m_Scene;
    std::unique_ptr<fw::RenderSystem> m_Render;
    SDL_Texture* m_Texture = nullptr;
};

// One whole frame (clear, collect, sort, draw 200 sprites, present).
void BM_RenderFrame200Sprites(benchmark::State& state) {
    SpriteBoard board(200);
    for (auto _ : state) {
        board.GetApp().RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_RenderFrame200Sprites)->Unit(benchmark::kMillisecond);

// Only finding and sorting the drawables, which grows with the scene, not the pixels.
void BM_CollectAndSort200Sprites(benchmark::State& state) {
    SpriteBoard board(200);
    for (auto _ : state) {
        auto list = board.Render().CollectDrawables();
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CollectAndSort200Sprites)->Unit(benchmark::kMicrosecond);

}  // namespace
