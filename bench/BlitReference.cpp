// The reference for drawn frames: one full-screen 540 x 960 alpha-blended blit.
#include "BlitReference.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace fruviabench {

namespace {

SDL_Texture* MakeTranslucent(SDL_Renderer* renderer, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        std::abort();
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                                 static_cast<Uint8>(x + y), static_cast<Uint8>(64 + (x ^ y) % 128));
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace

double FullScreenBlitMillis(SDL_Renderer* renderer, int w, int h, int reps) {
    SDL_Texture* t = MakeTranslucent(renderer, w, h);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderCopy(renderer, t, nullptr, nullptr);  // warm
    SDL_RenderFlush(renderer);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderFlush(renderer);
    }
    const auto t1 = std::chrono::steady_clock::now();
    SDL_DestroyTexture(t);
    return std::chrono::duration<double, std::milli>(t1 - t0).count() / reps;
}

namespace {

// BM_FullScreenBlit: the blit alone, in the headless backend's pixel format and size.
void BM_FullScreenBlit(benchmark::State& state) {
    constexpr int kW = 540;
    constexpr int kH = 960;
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    SDL_Texture* t = MakeTranslucent(renderer, kW, kH);
    for (auto _ : state) {
        SDL_RenderCopy(renderer, t, nullptr, nullptr);
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace fruviabench
