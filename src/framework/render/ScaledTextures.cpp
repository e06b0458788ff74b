#include "framework/render/ScaledTextures.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fw {

namespace {

// Copies not drawn for this many frames are freed; at most this many are kept.
constexpr std::int64_t kKeepFrames = 120;
constexpr std::size_t kMaxEntries = 256;

}  // namespace

ScaledTextures::ScaledTextures(SDL_Renderer* renderer) : m_Renderer(renderer) {
    SDL_RendererInfo info{};
    m_Active = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
               std::strcmp(info.name, "software") == 0;
}

ScaledTextures::~ScaledTextures() {
    Clear();
}

void ScaledTextures::Clear() {
    for (Entry& e : m_Entries) {
        if (e.scaled) {
            SDL_DestroyTexture(e.scaled);
        }
    }
    m_Entries.clear();
}

void ScaledTextures::EndFrame() {
    ++m_Frame;
    std::erase_if(m_Entries, [this](const Entry& e) {
        if (e.lastFrame + kKeepFrames >= m_Frame) {
            return false;
        }
        if (e.scaled) {
            SDL_DestroyTexture(e.scaled);
        }
        return true;
    });
}

SDL_Texture* ScaledTextures::Find(SDL_Texture* texture, std::uint64_t serial, SDL_BlendMode blend,
                                  const SDL_Rect* src, float w, float h, double angle,
                                  SDL_RendererFlip flip) {
    if (!m_Active || !texture) {
        return nullptr;
    }
    // Unturned and unmirrored, the renderer draws a plain scaled copy, blended while scaling.
    if (flip == SDL_FLIP_NONE && std::fmod(angle, 360.0) == 0.0) {
        return nullptr;
    }
    // With these blend modes the renderer modulates only when it blends the turned pixels, so
    // the scaled pixels do not depend on the texture's colour and alpha modulation.
    if (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_ADD) {
        return nullptr;
    }
    float sx = 1.f, sy = 1.f;
    SDL_RenderGetScale(m_Renderer, &sx, &sy);
    if (sx != 1.f || sy != 1.f) {
        return nullptr;  // the renderer scales the result again
    }
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 ||
        SDL_GetTextureScaleMode(texture, &mode) != 0) {
        return nullptr;
    }
    // A target or streaming texture changes its pixels; without alpha the renderer draws it
    // as opaque, which a copy with alpha would not be.
    if (access != SDL_TEXTUREACCESS_STATIC || mode != SDL_ScaleModeNearest ||
        !SDL_ISPIXELFORMAT_ALPHA(format) || SDL_BITSPERPIXEL(format) != 32) {
        return nullptr;
    }
    // The renderer's own sizes: the source cut to the texture, the destination truncated.
    const SDL_Rect whole{0, 0, tw, th};
    SDL_Rect cut = whole;
    if (src && !SDL_IntersectRect(src, &whole, &cut)) {
        return nullptr;
    }
    const int iw = static_cast<int>(w);
    const int ih = static_cast<int>(h);
    if (iw <= 0 || ih <= 0 || (cut.w == iw && cut.h == ih)) {
        return nullptr;  // nothing to scale
    }
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& e) {
        return e.source == texture && e.serial == serial && e.w == iw && e.h == ih &&
               SDL_RectEquals(&e.src, &cut);
    });
    if (it == m_Entries.end()) {
        if (m_Entries.size() >= kMaxEntries) {
            auto oldest = std::min_element(
                m_Entries.begin(), m_Entries.end(),
                [](const Entry& a, const Entry& b) { return a.lastFrame < b.lastFrame; });
            if (oldest->scaled) {
                SDL_DestroyTexture(oldest->scaled);
            }
            m_Entries.erase(oldest);
        }
        m_Entries.push_back(Entry{texture, serial, cut, iw, ih, nullptr, m_Frame});
        return nullptr;
    }
    if (!it->scaled) {
        // Drawn at this size in the last frame as well (or twice in this one): keep a copy.
        if (it->lastFrame + 1 < m_Frame) {
            it->lastFrame = m_Frame;
            return nullptr;
        }
        it->scaled = Make(texture, cut, iw, ih);
        if (!it->scaled) {
            m_Active = false;  // the renderer cannot read textures back: draw as before
            return nullptr;
        }
    }
    it->lastFrame = m_Frame;
    return it->scaled;
}

bool ReadTexturePixels(SDL_Renderer* renderer, SDL_Texture* texture, Uint32 format, void* pixels,
                       int pitch) {
    int w = 0, h = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0) {
        return false;
    }
    SDL_Texture* read = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    bool ok = read && SDL_SetRenderTarget(renderer, read) == 0;
    if (ok) {
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        Uint8 mod[4];
        SDL_GetTextureBlendMode(texture, &blend);
        SDL_GetTextureColorMod(texture, &mod[0], &mod[1], &mod[2]);
        SDL_GetTextureAlphaMod(texture, &mod[3]);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        ok = SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0 &&
             SDL_RenderReadPixels(renderer, nullptr, format, pixels, pitch) == 0;
        SDL_SetRenderTarget(renderer, target);
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, mod[0], mod[1], mod[2]);
        SDL_SetTextureAlphaMod(texture, mod[3]);
    }
    if (read) {
        SDL_DestroyTexture(read);
    }
    return ok;
}

SDL_Texture* ScaledTextures::Make(SDL_Texture* texture, const SDL_Rect& src, int w, int h) {
    Uint32 format = 0;
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, &format, nullptr, &tw, &th);
    // The texture's pixels in its own format.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, format);
    const bool ok =
        pixels && ReadTexturePixels(m_Renderer, texture, format, pixels->pixels, pixels->pitch);

    // Scaled the way the renderer scales a turned copy: unblended, nearest pixel, into a new
    // 32-bit ARGB surface of the drawn size.
    SDL_Texture* out = nullptr;
    SDL_Surface* scaled =
        ok ? SDL_CreateRGBSurface(0, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000)
           : nullptr;
    if (scaled) {
        SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
        SDL_Rect from = src;
        SDL_Rect to{0, 0, w, h};
        if (SDL_BlitScaled(pixels, &from, scaled, &to) == 0) {
            out = SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                    w, h);
        }
        if (out && (SDL_UpdateTexture(out, nullptr, scaled->pixels, scaled->pitch) != 0 ||
                    SDL_SetTextureScaleMode(out, SDL_ScaleModeNearest) != 0)) {
            SDL_DestroyTexture(out);
            out = nullptr;
        }
        SDL_FreeSurface(scaled);
    }
    if (pixels) {
        SDL_FreeSurface(pixels);
    }
    return out;
}

}  // namespace fw
