#pragma once

#include <SDL_render.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/render/ScaledTextures.h"

namespace fw {

// Collects a frame's drawing instead of drawing at once, then draws it at the end of the frame
// only as far as it changed:
// - a frame identical to the last one drawn is not drawn at all (nothing is presented either);
// - the leading part of the frame that stayed the same for a while (background, container,
//   static UI) is kept composed in a texture at the output size and copied in one opaque blit;
//   only what follows it is drawn again;
// - on a screen that keeps its pixels between frames (the software renderer's own surface),
//   only the rectangle the changed draw calls cover is drawn again, clipped to it, when that
//   is much smaller than the screen (see DrawChanged).
// The draw calls and the renderer state they use (blend modes, colours, clip, texture
// modulation) are replayed exactly, so the picture is the same as drawing directly.
//
// Draw sites call the static functions with their renderer; they record while a queue is open
// for that renderer's screen and draw at once otherwise (another target, no queue).
class DrawQueue {
public:
    struct Stats {
        std::int64_t frames = 0;            // frames submitted
        std::int64_t skipped = 0;           // identical to the last drawn frame, nothing drawn
        std::int64_t fromLayer = 0;         // drawn from the composed layer plus what follows
        std::int64_t layerRebuilds = 0;     // times the composed layer was drawn anew
        std::int64_t partial = 0;           // drawn only inside the rectangle that changed
        std::int64_t covered = 0;           // commands dropped under an opaque full-screen one
        std::size_t lastCommands = 0;       // commands of the last frame
        std::size_t lastLayerCommands = 0;  // of which the composed layer held
    };

    // layerFormat: the pixel format of the screen, so the composed layer blends the same way.
    DrawQueue(SDL_Renderer* renderer, std::uint32_t layerFormat);
    ~DrawQueue();
    DrawQueue(const DrawQueue&) = delete;
    DrawQueue& operator=(const DrawQueue&) = delete;

    // Opens the frame: clears to the colour (recorded like any draw).
    void Begin(SDL_Color clear);
    // Draws what changed. Returns false when the frame equals the last one drawn and nothing
    // was drawn (unless force, e.g. after the window was uncovered or for a screenshot).
    bool Submit(bool force);
    // The next frame is drawn whole and the composed layer rebuilt (window exposed, resized).
    void Invalidate();
    bool Recording() const { return s_Open == this; }
    const Stats& GetStats() const { return m_Stats; }
    // Composing the static layer can be switched off (then every changed frame draws whole).
    void SetLayerEnabled(bool enabled);

    static void Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                     const SDL_FRect* dst);
    static void CopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                       const SDL_FRect* dst, double angle, const SDL_FPoint* centre,
                       SDL_RendererFlip flip);
    static void Geometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                         int vertexCount, const int* indices, int indexCount);
    static void FillRect(SDL_Renderer* renderer, const SDL_FRect* rect);
    // Destroys a texture once the open frame no longer needs it (at once when none is open).
    static void DestroyTexture(SDL_Texture* texture);

private:
    enum class Kind : std::uint8_t { Clear, Copy, CopyEx, Geometry, Fill };
    struct Command {
        Kind kind = Kind::Clear;
        SDL_Texture* texture = nullptr;
        std::uint64_t serial = 0;  // tells a texture from a later one at the same address
        SDL_BlendMode textureBlend = SDL_BLENDMODE_NONE;
        Uint8 mod[4] = {255, 255, 255, 255};
        SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
        Uint8 color[4] = {0, 0, 0, 0};
        bool clipped = false;
        SDL_Rect clip{0, 0, 0, 0};
        bool hasSrc = false;
        SDL_Rect src{0, 0, 0, 0};
        bool hasDst = false;
        SDL_FRect dst{0.f, 0.f, 0.f, 0.f};
        double angle = 0.0;
        bool hasCentre = false;
        SDL_FPoint centre{0.f, 0.f};
        int flip = 0;
        std::uint32_t firstVertex = 0;
        std::uint32_t vertexCount = 0;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        double area = 0.0;  // pixels covered, roughly: what drawing it costs

        bool operator==(const Command& o) const;
    };
    struct Frame {
        std::vector<Command> commands;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void Clear();
    };

    static DrawQueue* For(SDL_Renderer* renderer);
    Command& Record(Kind kind, SDL_Texture* texture);
    // Records a copy for the renderer's open queue; null when none is open or no texture.
    static Command* RecordCopy(SDL_Renderer* renderer, Kind kind, SDL_Texture* texture,
                               const SDL_Rect* src, const SDL_FRect* dst);
    bool Same(const Frame& a, std::size_t i, const Frame& b, std::size_t j) const;
    std::size_t CommonPrefix(const Frame& a, const Frame& b) const;
    std::size_t CommonSuffix(const Frame& a, const Frame& b, std::size_t prefix) const;
    // The screen pixels a command can touch, generously; false when it may touch any.
    bool Bounds(const Frame& f, const Command& c, SDL_Rect& out) const;
    // Draws the frame inside the rectangle its changed commands cover, over the last frame's
    // pixels; false (nothing drawn) when that is not worth it or not exact.
    bool DrawChanged(std::size_t prefix);
    // Whether a texture's pixels are all opaque (read back once; static textures only).
    bool Opaque(SDL_Texture* texture, std::uint64_t serial);
    // Whether the command paints every screen pixel opaquely, whatever was there.
    bool CoversScreen(const Frame& f, const Command& c);
    // Drops the commands the last such command paints over.
    void DropCovered();
    void Replay(const Frame& f, std::size_t from, std::size_t to);
    // limit: a clip every draw is kept inside besides its own.
    void ReplayOne(const Frame& f, const Command& c, const SDL_Rect* limit = nullptr);
    bool RebuildLayer(std::size_t count);
    void DropLayer();

    static DrawQueue* s_Open;

    SDL_Renderer* m_Renderer;
    std::uint32_t m_Format;
    Frame m_Current;
    Frame m_Previous;
    bool m_HavePrevious = false;
    bool m_Force = true;
    bool m_LayerEnabled = true;
    SDL_Texture* m_Layer = nullptr;
    int m_LayerW = 0;
    int m_LayerH = 0;
    std::size_t m_LayerCount = 0;   // commands of m_Previous the layer holds (0: none)
    std::size_t m_StableCount = 0;  // smallest prefix kept over the last m_StableFrames frames
    int m_StableFrames = 0;
    int m_OutputW = 0;
    int m_OutputH = 0;
    SDL_Rect m_Viewport{0, 0, 0, 0};
    float m_ScaleX = 1.f;
    float m_ScaleY = 1.f;
    std::vector<SDL_Texture*> m_Doomed;
    // The screen still holds the last frame drawn (a surface of its own, nothing drawn on it
    // outside the queue since).
    bool m_KeepsPixels = false;
    bool m_ScreenTouched = false;  // drawn on directly since the last frame
    struct Saved {
        SDL_Rect rect;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<Saved> m_Saved;         // screen pixels under commands drawn whole
    std::vector<std::uint8_t> m_Marks;  // per command: skipped, drawn clipped or whole
    SDL_Texture* m_Restore = nullptr;   // puts saved pixels back
    struct OpaqueTexture {
        SDL_Texture* texture;
        std::uint64_t serial;
        bool opaque;
    };
    std::vector<OpaqueTexture> m_Opaque;
    static std::vector<DrawQueue*> s_Queues;
    ScaledTextures m_Scaled;
    Stats m_Stats;
};

}  // namespace fw
