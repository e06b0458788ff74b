#pragma once

#include <SDL_render.h>

#include <cstdint>
#include <vector>

namespace fw {

// Copies of textures scaled once to the size a turned copy draws them at, for SDL's software
// renderer. That renderer draws every turned (SDL_RenderCopyEx) copy by scaling the source into
// a scratch surface of the drawn size (32-bit ARGB, nearest pixel), turning that and blending
// the result; given a texture that is already ARGB and exactly the drawn size it skips the
// scaling and turns the texture's own pixels. A copy here is made by the same scaling call on
// the same pixels, so drawing from it gives the same picture, minus the per-frame scaling.
//
// Only copies SDL would draw the same way qualify (see Find): turned or mirrored copies (an
// unturned one is drawn as a plain scaled copy), nearest-pixel static textures with alpha, the
// blend modes that leave colour and alpha modulation to the final blend, an unscaled screen.
// A size is copied the second frame in a row it is drawn, so a sprite that grows or shrinks
// frame by frame keeps being drawn from its texture; copies not drawn for a while are freed.
class ScaledTextures {
public:
    explicit ScaledTextures(SDL_Renderer* renderer);
    ~ScaledTextures();
    ScaledTextures(const ScaledTextures&) = delete;
    ScaledTextures& operator=(const ScaledTextures&) = delete;

    // Whether the renderer scales turned copies in software (else Find always returns null).
    bool Active() const { return m_Active; }
    // The texture to draw instead of `texture` (serial: what tells it from a later texture at
    // the same address; blend: the blend mode it is drawn with) for a turned copy of src (null:
    // all of it) to a rectangle of w x h, or null to draw the original. The copy is drawn
    // whole; it carries no blend or modulation state: the caller sets it as for the original.
    SDL_Texture* Find(SDL_Texture* texture, std::uint64_t serial, SDL_BlendMode blend,
                      const SDL_Rect* src, float w, float h, double angle, SDL_RendererFlip flip);
    // Ends a frame: frees copies that were not drawn for a while.
    void EndFrame();
    // Frees every copy (the renderer lost its textures).
    void Clear();
    std::size_t Count() const { return m_Entries.size(); }

private:
    struct Entry {
        SDL_Texture* source = nullptr;
        std::uint64_t serial = 0;
        SDL_Rect src{0, 0, 0, 0};
        int w = 0;
        int h = 0;
        SDL_Texture* scaled = nullptr;  // null until it has been asked for twice in a row
        std::int64_t lastFrame = 0;
    };
    SDL_Texture* Make(SDL_Texture* texture, const SDL_Rect& src, int w, int h);

    SDL_Renderer* m_Renderer;
    bool m_Active = false;
    std::int64_t m_Frame = 0;
    std::vector<Entry> m_Entries;
};

// Reads a texture's pixels back exactly, in `format`, through an unblended copy into a render
// target of its size; the texture's blend mode and modulation and the render target are left as
// they were (the target's clip rectangle is not).
bool ReadTexturePixels(SDL_Renderer* renderer, SDL_Texture* texture, Uint32 format, void* pixels,
                       int pitch);

}  // namespace fw
