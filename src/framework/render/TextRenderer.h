#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/core/Vector.h"
#include "framework/render/Color.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace fw {

class Font;

// Horizontal alignment of the lines of a text block.
enum class TextAlign { Left, Center, Right };

// How a text is drawn. Everything here is part of the cache key.
struct TextStyle {
    Color color = Color::White();
    int outlinePx = 0;  // border around the glyphs, pixels; 0 = none
    Color outlineColor = Color::Black();
    int wrapWidthPx = 0;  // wrap lines at this width, pixels; 0 = only at '\n'
    TextAlign align = TextAlign::Left;
};

// A rendered text: a texture owned by the TextRenderer's cache.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;   // pixels
    int height = 0;  // pixels
};

// Turns UTF-8 strings into textures through SDL_ttf and keeps the most recently used ones, keyed
// by font (file and size), text and style, so a label that shows the same text every frame
// costs one lookup. Least recently used textures are freed beyond the capacity, counted both in
// textures and in pixels: a score that changes at every merge makes a new texture each time,
// and without the pixel budget those throw-away numbers would hold memory up to the count cap.
class TextRenderer {
public:
    // pixelBudget 0: twice the renderer's output in pixels (at 540 x 960 about 4 MB of texture
    // memory), never less than kMinPixelBudget, so every text of a frame fits with room over.
    static constexpr std::size_t kMinPixelBudget = 1024 * 1024;

    explicit TextRenderer(SDL_Renderer* renderer, std::size_t capacity = 256,
                          std::size_t pixelBudget = 0);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    SDL_Renderer* Renderer() const { return m_Renderer; }

    // The texture of utf8 in font and style; null for an empty text. Throws std::runtime_error
    // when SDL_ttf cannot render it. Valid until the entry is evicted: use it this frame.
    const TextTexture* Render(Font& font, std::string_view utf8, const TextStyle& style = {});
    // Draws the text so the point pivot of its box ((0,0) top-left, (1,1) bottom-right) lands on
    // position (pixels), scaled by scale and faded by alpha (0..1).
    void Draw(Font& font, std::string_view utf8, const TextStyle& style, Vec2 position,
              Vec2 pivot = {0.f, 0.f}, float alpha = 1.f, float scale = 1.f);
    // Size the text takes unwrapped, pixels.
    static Vec2 Measure(Font& font, std::string_view utf8, const TextStyle& style = {});

    std::size_t CachedCount() const { return m_Entries.size(); }
    // Pixels of all cached textures together.
    std::size_t CachedPixels() const { return m_Pixels; }
    void Clear();

private:
    std::size_t PixelBudget() const;

    struct Entry {
        std::string key;
        TextTexture text;
    };

    SDL_Renderer* m_Renderer = nullptr;
    std::size_t m_Capacity = 256;
    std::size_t m_PixelBudget = 0;  // 0: from the output size
    std::size_t m_Pixels = 0;
    std::list<Entry> m_Entries;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_Index;
};

}  // namespace fw
