// The reference for drawn frames: one full-screen 540 x 960 alpha-blended blit.
#include "BlitReference.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace fruviabench {

BlitReference::BlitReference(int w, int h) {
    m_Screen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    m_Renderer = m_Screen ? SDL_CreateSoftwareRenderer(m_Screen) : nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!m_Renderer || !s) {
        std::abort();
    }
    for (int y = 0; y < h; ++y) {
        // pitch is in bytes and can exceed w * 4, so the row is found through a byte pointer.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            // Alpha runs from 64 to 191, so no pixel is fully clear or fully opaque: x = 5, y = 3
            // gives 64 + 6 = 70. The colour channels wrap at 256.
            row[x] = SDL_MapRGBA(s->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                                 static_cast<Uint8>(x + y), static_cast<Uint8>(64 + (x ^ y) % 128));
        }
    }
    m_Texture = SDL_CreateTextureFromSurface(m_Renderer, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(m_Texture, SDL_BLENDMODE_BLEND);
    Blit();  // warm
}

BlitReference::~BlitReference() {
    // The texture goes before the renderer that owns it, and the renderer before the surface it
    // draws on.
    SDL_DestroyTexture(m_Texture);
    SDL_DestroyRenderer(m_Renderer);
    SDL_FreeSurface(m_Screen);
}

double BlitReference::Blit() {
    const auto t0 = std::chrono::steady_clock::now();
    SDL_RenderCopy(m_Renderer, m_Texture, nullptr, nullptr);
    // SDL may only queue the copy; without the flush the clock could stop before the pixels are
    // blended.
    SDL_RenderFlush(m_Renderer);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

namespace {

// BM_FullScreenBlit: the blit alone.
void BM_FullScreenBlit(benchmark::State& state) {
    BlitReference blit;
    for (auto _ : state) {
        // Manual time is given in seconds: a 2 ms blit is reported as 0.002.
        state.SetIterationTime(blit.Blit() * 1e-3);
    }
}
BENCHMARK(BM_FullScreenBlit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace fruviabench
