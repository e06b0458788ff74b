/*
 * Checks a store of textures scaled ahead of time, which lets turned or mirrored copies be drawn
 * without scaling them again. Find is asked for each draw and EndFrame closes the frame; a copy is
 * handed out only once the same request comes back in a later frame. The tests compare pixels
 * drawn from the copy with those drawn from the original, list the draws that must be refused, and
 * follow a copy until it is dropped for lack of use.
 */
#include "framework/render/ScaledTextures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kW = 96;
constexpr int kH = 96;

// A software renderer on its own RGBA surface (the headless screen's format) and a translucent
// RGBA texture with a different colour in every pixel.
struct Rig {
    // Members are initialised in the order they are declared, so the surface has to stay ahead of
    // the renderer that draws into it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture = nullptr;

    Rig() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 29, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                // The pitch is in bytes, hence the division by 4 for 32-bit pixels. Red reaches 36
                // * 7 = 252 and green 28 * 9 = 252, so neither wraps and together they identify
                // the column and row. Alpha runs from 30 to 255.
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                    SDL_MapRGBA(s->format, Uint8(x * 7), Uint8(y * 9), Uint8(x * y),
                                Uint8(30 + (x * 5 + y * 3) % 226));
            }
        }
        texture = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
    }
    ~Rig() {
        // The texture goes before its renderer, and the surface last because the renderer draws
        // into it.
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<Uint32> Draw(SDL_Texture* t, const SDL_Rect* src, const SDL_FRect& dst,
                             double angle, SDL_RendererFlip flip, SDL_BlendMode blend) {
        SDL_SetRenderDrawColor(renderer, 40, 90, 160, 255);
        SDL_RenderClear(renderer);
        SDL_SetTextureBlendMode(t, blend);
        // The original already carries these modulations when its copy is made, and Draw sets them
        // on the copy as well. A copy with the modulation baked in would get it twice and not
        // match.
        SDL_SetTextureColorMod(t, 230, 255, 120);
        SDL_SetTextureAlphaMod(t, 200);
        // Turning about a point away from the middle also shows errors in where the copy is
        // placed.
        const SDL_FPoint centre{dst.w * 0.3f, dst.h * 0.6f};
        SDL_RenderCopyExF(renderer, t, src, &dst, angle, &centre, flip);
        // SDL may hold draw commands back in a batch; without the flush the surface could still
        // lack them.
        SDL_RenderFlush(renderer);
        const auto* p = static_cast<const Uint32*>(surface->pixels);
        return {p, p + kW * kH};
    }
};

// A turned copy drawn from the scaled texture looks exactly like one drawn from the original:
// smaller and larger, cut from part of the texture, mirrored, blended and added.
TEST(ScaledTextures, TurnedCopiesFromTheScaledTextureMatchTheOriginal) {
    struct Case {
        double angle;
        SDL_RendererFlip flip;
        SDL_BlendMode blend;
        SDL_FRect dst;
        bool part;
    };
    // The case with angle 0 is mirrored, and that is enough to get a copy. The rectangles starting
    // at x = -6.5 and ending at 40 + 70 = 110 reach past the 96-pixel surface.
    const Case cases[] = {
        {0.25, SDL_FLIP_NONE, SDL_BLENDMODE_BLEND, {10.4f, 12.7f, 23.6f, 19.2f}, false},
        {33.0, SDL_FLIP_NONE, SDL_BLENDMODE_BLEND, {5.f, 8.f, 61.3f, 47.9f}, false},
        {-90.0, SDL_FLIP_VERTICAL, SDL_BLENDMODE_BLEND, {20.f, 20.f, 30.f, 40.f}, true},
        {0.0, SDL_FLIP_HORIZONTAL, SDL_BLENDMODE_ADD, {-6.5f, 30.f, 50.f, 21.f}, false},
        {200.0, SDL_FLIP_NONE, SDL_BLENDMODE_ADD, {40.f, 50.f, 70.f, 70.f}, true},
    };
    const SDL_Rect part{3, 4, 20, 17};
    for (const Case& c : cases) {
        Rig rig;
        // Declared after the rig, so it is destroyed while the renderer still exists.
        fw::ScaledTextures scaled(rig.renderer);
        ASSERT_TRUE(scaled.Active());
        const SDL_Rect* src = c.part ? &part : nullptr;
        const auto original = rig.Draw(rig.texture, src, c.dst, c.angle, c.flip, c.blend);
        auto find = [&] {
            return scaled.Find(rig.texture, 1, c.blend, src, c.dst.w, c.dst.h, c.angle, c.flip);
        };
        EXPECT_EQ(find(), nullptr);  // a size drawn once is not copied
        scaled.EndFrame();
        SDL_Texture* copy = find();
        ASSERT_NE(copy, nullptr) << "angle " << c.angle;
        // Asking again within the frame gives the same texture, not a second copy.
        EXPECT_EQ(find(), copy);
        // The source rectangle is null because the copy holds just the part that was cut out.
        EXPECT_EQ(rig.Draw(copy, nullptr, c.dst, c.angle, c.flip, c.blend), original)
            << "angle " << c.angle << " flip " << c.flip << " blend " << c.blend;
    }
}

// Copies the renderer would not draw the same way from a scaled texture are not made.
TEST(ScaledTextures, LeavesAloneWhatItCannotScaleExactly) {
    Rig rig;
    fw::ScaledTextures scaled(rig.renderer);
    SDL_Texture* linear =
        SDL_CreateTexture(rig.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 37, 29);
    SDL_SetTextureScaleMode(linear, SDL_ScaleModeLinear);
    SDL_Texture* target =
        SDL_CreateTexture(rig.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 37, 29);
    SDL_Texture* opaque =
        SDL_CreateTexture(rig.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, 37, 29);
    struct Case {
        const char* what;
        SDL_Texture* texture;
        SDL_BlendMode blend;
        // The height passed to Find is always the texture's own 29, so the width alone decides
        // whether a draw is scaled: 50 is, 37 is not.
        float w;
        double angle;
        SDL_RendererFlip flip;
    };
    const Case cases[] = {
        {"unturned (a plain scaled copy)", rig.texture, SDL_BLENDMODE_BLEND, 50.f, 0.0,
         SDL_FLIP_NONE},
        {"a whole turn", rig.texture, SDL_BLENDMODE_BLEND, 50.f, 360.0, SDL_FLIP_NONE},
        {"modulated before turning", rig.texture, SDL_BLENDMODE_MOD, 50.f, 10.0, SDL_FLIP_NONE},
        {"drawn at its own size", rig.texture, SDL_BLENDMODE_BLEND, 37.f, 10.0, SDL_FLIP_NONE},
        {"smoothly scaled", linear, SDL_BLENDMODE_BLEND, 50.f, 10.0, SDL_FLIP_NONE},
        {"a render target", target, SDL_BLENDMODE_BLEND, 50.f, 10.0, SDL_FLIP_NONE},
        {"without alpha", opaque, SDL_BLENDMODE_BLEND, 50.f, 10.0, SDL_FLIP_NONE},
    };
    for (const Case& c : cases) {
        // A size that can be copied gets its copy in the second frame, so three frames are enough
        // to show a refusal.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(scaled.Find(c.texture, 7, c.blend, nullptr, c.w, 29.f, c.angle, c.flip),
                      nullptr)
                << c.what;
            scaled.EndFrame();
        }
    }
    SDL_RenderSetScale(rig.renderer, 2.f, 2.f);
    scaled.Find(rig.texture, 1, SDL_BLENDMODE_BLEND, nullptr, 50.f, 29.f, 10.0, SDL_FLIP_NONE);
    EXPECT_EQ(
        scaled.Find(rig.texture, 1, SDL_BLENDMODE_BLEND, nullptr, 50.f, 29.f, 10.0, SDL_FLIP_NONE),
        nullptr)
        << "a scaled screen";
    SDL_DestroyTexture(linear);
    SDL_DestroyTexture(target);
    SDL_DestroyTexture(opaque);
}

// A size drawn in changing sizes (a growing sprite) is never copied; copies not drawn for a
// while are freed; a later texture at the same address (another serial) gets its own copy.
TEST(ScaledTextures, CopiesOnlySteadySizesAndForgetsOldOnes) {
    Rig rig;
    fw::ScaledTextures scaled(rig.renderer);
    // The widths run from 40 to 59, each asked for in a single frame, so no size comes back in the
    // next one.
    for (int frame = 0; frame < 20; ++frame) {
        EXPECT_EQ(scaled.Find(rig.texture, 1, SDL_BLENDMODE_BLEND, nullptr, 40.f + frame, 30.f,
                              10.0, SDL_FLIP_NONE),
                  nullptr);
        scaled.EndFrame();
    }
    auto at40 = [&](std::uint64_t serial) {
        return scaled.Find(rig.texture, serial, SDL_BLENDMODE_BLEND, nullptr, 40.f, 30.f, 10.0,
                           SDL_FLIP_NONE);
    };
    // The result is not checked; the call only makes 40 x 30 a size that the following frame can
    // repeat.
    at40(1);
    scaled.EndFrame();
    SDL_Texture* copy = at40(1);
    ASSERT_NE(copy, nullptr);
    // Matching by address alone would return the copy of the old picture here.
    EXPECT_EQ(at40(2), nullptr);  // another texture that happens to have the same address
    // Nothing is asked for during these frames, so the copy is freed and the pointer held above
    // must not be used afterwards.
    for (int frame = 0; frame < 200; ++frame) {
        scaled.EndFrame();
    }
    EXPECT_EQ(scaled.Count(), 0u);
}

}  // namespace
