#include "framework/render/DrawQueue.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 120;
constexpr int kH = 160;

// A software renderer drawing into its own surface, with the textures a frame uses: a
// half-transparent striped background larger than the screen (drawn scaled), an opaque
// panel and a small translucent sprite.
struct Screen {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* background = nullptr;
    SDL_Texture* panel = nullptr;
    SDL_Texture* sprite = nullptr;

    Screen() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        background = Make(173, 211, [](int x, int y) {
            return SDL_Color{Uint8(x * 7), Uint8(y * 3), Uint8((x + y) % 2 ? 200 : 40),
                             Uint8(120 + (x % 5) * 20)};
        });
        panel = Make(40, 30, [](int x, int y) {
            return SDL_Color{Uint8(20 + x), 90, Uint8(200 - y), 255};
        });
        sprite = Make(17, 13, [](int x, int y) {
            return SDL_Color{250, Uint8(x * 15), Uint8(y * 19), Uint8(60 + x * 9)};
        });
    }
    ~Screen() {
        SDL_DestroyTexture(background);
        SDL_DestroyTexture(panel);
        SDL_DestroyTexture(sprite);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    template <typename Fn>
    SDL_Texture* Make(int w, int h, Fn fn) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const SDL_Color c = fn(x, y);
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
            }
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }
    std::vector<Uint32> Pixels() const {
        const auto* p = static_cast<const Uint32*>(surface->pixels);
        return {p, p + kW * kH};
    }
};

// One frame of a scene whose lower layers stay put while a sprite moves over them (from
// `frame` on, when moving) under a clip, then a flat rectangle and a triangle fan on top.
void DrawScene(SDL_Renderer* r, const Screen& s, int frame, bool moving) {
    SDL_SetTextureAlphaMod(s.background, frame >= 50 ? 200 : 255);
    const SDL_FRect bg{-10.f, -12.f, 140.f, 190.f};
    fw::DrawQueue::Copy(r, s.background, nullptr, &bg);
    const SDL_FRect panel{15.5f, 20.25f, 70.f, 45.f};
    fw::DrawQueue::CopyEx(r, s.panel, nullptr, &panel, 12.0, nullptr, SDL_FLIP_HORIZONTAL);
    const float t = moving ? static_cast<float>(frame) : 0.f;
    const SDL_Rect clip{5, 5, 100, 140};
    SDL_RenderSetClipRect(r, &clip);
    SDL_SetTextureColorMod(s.sprite, 200, 255, Uint8(100 + static_cast<int>(t) % 50));
    SDL_SetTextureAlphaMod(s.sprite, 180);
    const SDL_FRect at{30.f + t * 1.7f, 50.f + std::sin(t) * 9.f, 23.f, 19.f};
    fw::DrawQueue::CopyEx(r, s.sprite, nullptr, &at, t * 11.0, nullptr, SDL_FLIP_NONE);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 10, 200, 30, 90);
    const SDL_FRect bar{0.f, 140.f, 120.f, 20.f};
    fw::DrawQueue::FillRect(r, &bar);
    // Still things over the sprite's path whose pixels move when they are clipped: an
    // unturned scaled copy (a plain scaled blit) and a triangle.
    const SDL_FRect band{2.5f, 56.f, 113.f, 7.f};
    fw::DrawQueue::CopyEx(r, s.background, nullptr, &band, 0.0, nullptr, SDL_FLIP_NONE);
    const SDL_Color c{255, 255, 255, 140};
    const SDL_Vertex fan[3] = {{{60.f, 40.f}, c, {0.f, 0.f}},
                               {{115.f, 70.f}, c, {1.f, 0.f}},
                               {{70.f, 90.f}, c, {1.f, 1.f}}};
    fw::DrawQueue::Geometry(r, s.panel, fan, 3, nullptr, 0);
}

void DrawDirect(const Screen& s, int frame, bool moving) {
    SDL_SetRenderDrawColor(s.renderer, 30, 20, 10, 255);
    SDL_RenderClear(s.renderer);
    DrawScene(s.renderer, s, frame, moving);
}

// Queued frames, with the composed layer, look exactly like frames drawn directly, while the
// lower part stays and the top moves, while nothing moves, and after the lower part changes
// (frame 50). The moving sprite is redrawn only around itself (the screen keeps its pixels),
// from a copy of its texture scaled once, under still draws that must be drawn whole.
TEST(DrawQueue, QueuedFramesMatchDirectDrawingPixelForPixel) {
    Screen direct;
    Screen queued;
    fw::DrawQueue queue(queued.renderer, SDL_PIXELFORMAT_RGBA32);
    for (int frame = 0; frame < 60; ++frame) {
        const bool moving = frame < 30 || frame >= 45;
        DrawDirect(direct, frame, moving);
        queue.Begin({30, 20, 10, 255});
        DrawScene(queued.renderer, queued, frame, moving);
        queue.Submit(false);
        ASSERT_EQ(direct.Pixels(), queued.Pixels()) << "frame " << frame;
    }
    const fw::DrawQueue::Stats& stats = queue.GetStats();
    EXPECT_GT(stats.fromLayer, 20);  // the still background and panel were composed once
    EXPECT_GE(stats.skipped, 14);    // frames 31..44 equal frame 30
    EXPECT_GT(stats.partial, 15);
}

// Something drawn straight onto the screen between two frames (no queue open) is gone in the
// next frame, although that one changes only a small rectangle elsewhere.
TEST(DrawQueue, DrawingOutsideTheQueueMakesTheNextFrameWhole) {
    Screen direct;
    Screen queued;
    fw::DrawQueue queue(queued.renderer, SDL_PIXELFORMAT_RGBA32);
    for (int frame = 0; frame < 30; ++frame) {
        queue.Begin({30, 20, 10, 255});
        DrawScene(queued.renderer, queued, frame, true);
        queue.Submit(false);
        if (frame == 28) {
            SDL_SetRenderDrawColor(queued.renderer, 255, 0, 255, 255);
            const SDL_FRect stray{0.f, 100.f, 120.f, 40.f};
            fw::DrawQueue::FillRect(queued.renderer, &stray);
        }
    }
    DrawDirect(direct, 29, true);
    EXPECT_EQ(direct.Pixels(), queued.Pixels());
    EXPECT_GT(queue.GetStats().partial, 0);
}

// A scaled screen (a letterboxed window) is drawn directly: a layer would be drawn unscaled.
TEST(DrawQueue, ScaledScreenKeepsNoLayerAndStillMatches) {
    Screen direct;
    Screen queued;
    SDL_RenderSetScale(direct.renderer, 0.75f, 0.75f);
    SDL_RenderSetScale(queued.renderer, 0.75f, 0.75f);
    fw::DrawQueue queue(queued.renderer, SDL_PIXELFORMAT_RGBA32);
    for (int frame = 0; frame < 20; ++frame) {
        DrawDirect(direct, frame, true);
        queue.Begin({30, 20, 10, 255});
        DrawScene(queued.renderer, queued, frame, true);
        queue.Submit(false);
        ASSERT_EQ(direct.Pixels(), queued.Pixels()) << "frame " << frame;
    }
    EXPECT_EQ(queue.GetStats().fromLayer, 0);
}

// Whatever lies under an opaque picture over the whole screen is not drawn (a loading screen
// over the home screen); a picture with one translucent pixel, drawn translucent, or leaving a
// pixel row uncovered hides nothing. Every frame still matches drawing directly.
TEST(DrawQueue, DropsWhatAnOpaqueFullScreenPictureHides) {
    struct Case {
        const char* what;
        bool holeInPicture;
        Uint8 alpha;
        float top;
        bool dropped;
    };
    const Case cases[] = {
        {"opaque over all", false, 255, 0.f, true},
        {"one translucent pixel", true, 255, 0.f, false},
        {"drawn translucent", false, 254, 0.f, false},
        {"a row left uncovered", false, 255, 1.f, false},
    };
    for (const Case& c : cases) {
        Screen direct;
        Screen queued;
        auto cover = [&c](Screen& s) {
            return s.Make(31, 47, [&c](int x, int y) {
                const bool hole = c.holeInPicture && x == 30 && y == 46;
                return SDL_Color{Uint8(x * 8), Uint8(y * 5), 77, Uint8(hole ? 254 : 255)};
            });
        };
        SDL_Texture* directCover = cover(direct);
        SDL_Texture* queuedCover = cover(queued);
        fw::DrawQueue queue(queued.renderer, SDL_PIXELFORMAT_RGBA32);
        for (int frame = 0; frame < 3; ++frame) {
            const SDL_FRect all{-0.5f, c.top, kW + 1.f, kH + 1.f};
            DrawDirect(direct, frame, true);
            SDL_SetTextureAlphaMod(directCover, c.alpha);
            SDL_RenderCopyF(direct.renderer, directCover, nullptr, &all);
            queue.Begin({30, 20, 10, 255});
            DrawScene(queued.renderer, queued, frame, true);
            SDL_SetTextureAlphaMod(queuedCover, c.alpha);
            fw::DrawQueue::Copy(queued.renderer, queuedCover, nullptr, &all);
            queue.Submit(false);
            ASSERT_EQ(direct.Pixels(), queued.Pixels()) << c.what << ", frame " << frame;
        }
        EXPECT_EQ(queue.GetStats().covered > 0, c.dropped) << c.what;
        SDL_DestroyTexture(directCover);
        SDL_DestroyTexture(queuedCover);
    }
}

TEST(DrawQueue, SkipsOnlyFramesEqualToTheLastOneDrawn) {
    Screen s;
    fw::DrawQueue queue(s.renderer, SDL_PIXELFORMAT_RGBA32);
    struct Case {
        int frame;
        bool moving;
        bool force;
        bool drawn;
    };
    const Case cases[] = {
        {0, false, false, true},   // first frame
        {0, false, false, false},  // the same again
        {0, false, true, true},    // asked for (a screenshot)
        {1, true, false, true},    // the sprite moved
        {1, true, false, false},
    };
    for (const Case& c : cases) {
        queue.Begin({30, 20, 10, 255});
        DrawScene(s.renderer, s, c.frame, c.moving);
        EXPECT_EQ(queue.Submit(c.force), c.drawn) << "frame " << c.frame << " force " << c.force;
    }
    queue.Invalidate();
    queue.Begin({30, 20, 10, 255});
    DrawScene(s.renderer, s, 1, true);
    EXPECT_TRUE(queue.Submit(false));  // after the window lost its pixels
}

// What the frame's code set last (clip, draw colour, texture modulation) is what it finds next
// frame, although the queue set other states while drawing.
TEST(DrawQueue, LeavesTheRendererStateAsTheFrameSetIt) {
    Screen s;
    fw::DrawQueue queue(s.renderer, SDL_PIXELFORMAT_RGBA32);
    queue.Begin({30, 20, 10, 255});
    DrawScene(s.renderer, s, 3, true);
    SDL_SetTextureAlphaMod(s.sprite, 77);
    SDL_SetRenderDrawColor(s.renderer, 1, 2, 3, 4);
    queue.Submit(false);
    Uint8 a = 0;
    SDL_GetTextureAlphaMod(s.sprite, &a);
    EXPECT_EQ(a, 77);
    Uint8 rgba[4] = {};
    SDL_GetRenderDrawColor(s.renderer, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    EXPECT_EQ(std::memcmp(rgba, "\x01\x02\x03\x04", 4), 0);
    EXPECT_EQ(SDL_RenderIsClipEnabled(s.renderer), SDL_FALSE);
}

// A texture given up while the frame is open (a text cache evicting) is still drawn from and
// freed after; a new texture at the freed address is not taken for the old one.
TEST(DrawQueue, TextureReleasedMidFrameIsDrawnThenFreed) {
    Screen direct;
    Screen queued;
    fw::DrawQueue queue(queued.renderer, SDL_PIXELFORMAT_RGBA32);
    auto paint = [](Screen& s, Uint8 shade) {
        return s.Make(8, 8, [shade](int, int) { return SDL_Color{shade, shade, 0, 255}; });
    };
    const SDL_FRect at{10.f, 10.f, 30.f, 30.f};
    for (Uint8 shade : {Uint8(50), Uint8(240)}) {
        DrawDirect(direct, 0, false);
        SDL_Texture* d = paint(direct, shade);
        SDL_RenderCopyF(direct.renderer, d, nullptr, &at);
        SDL_DestroyTexture(d);

        queue.Begin({30, 20, 10, 255});
        DrawScene(queued.renderer, queued, 0, false);
        SDL_Texture* q = paint(queued, shade);
        fw::DrawQueue::Copy(queued.renderer, q, nullptr, &at);
        fw::DrawQueue::DestroyTexture(q);
        EXPECT_TRUE(queue.Submit(false));
        EXPECT_EQ(direct.Pixels(), queued.Pixels()) << "shade " << int(shade);
    }
}

}  // namespace
