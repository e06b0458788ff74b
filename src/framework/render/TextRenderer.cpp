/*
 * Renders text to textures and reuses them through a list ordered by last use and an index from
 * key to list entry. Render looks the key up first; a hit moves to the front, while a miss
 * renders, uploads and stores a texture, then evicts from the back. The list, the index and the
 * pixel total must change together. Draw gets its texture through Render, so drawing a text also
 * keeps it recent.
 */
#include "framework/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <stdexcept>

#include "framework/render/DrawQueue.h"
#include "framework/render/Font.h"

namespace fw {

namespace {

int TtfAlign(TextAlign align) {
    switch (align) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Left:
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

// Adds the colour as four raw bytes. The fixed length keeps the key unambiguous even when a byte
// equals the separator, and colours that round to the same bytes share a texture.
void AppendColor(std::string& key, Color c) {
    SDL_Color s = c.ToSdl();
    key.push_back(static_cast<char>(s.r));
    key.push_back(static_cast<char>(s.g));
    key.push_back(static_cast<char>(s.b));
    key.push_back(static_cast<char>(s.a));
}

SDL_Surface* RenderLines(TTF_Font* font, const std::string& text, Color color, int wrap,
                         TextAlign align) {
    // The alignment is stored in the font, so it is set before each render instead of being left
    // over from the previous text.
    TTF_SetFontWrappedAlign(font, TtfAlign(align));
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color.ToSdl(),
                                          static_cast<Uint32>(wrap));
}

// Widened before multiplying, so a large texture cannot overflow int.
std::size_t PixelsOf(const TextTexture& t) {
    return static_cast<std::size_t>(std::max(0, t.width)) *
           static_cast<std::size_t>(std::max(0, t.height));
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::size_t capacity, std::size_t pixelBudget)
    : m_Renderer(renderer), m_Capacity(capacity > 0 ? capacity : 1), m_PixelBudget(pixelBudget) {
    Font::EnsureTtf();
}

TextRenderer::~TextRenderer() {
    Clear();
}

// Asked again on each cache miss, so the automatic budget follows a resized output. 1080 x 1920
// gives 4147200 pixels; 540 x 960 gives 1036800, which is raised to the minimum of 1048576.
std::size_t TextRenderer::PixelBudget() const {
    if (m_PixelBudget > 0) {
        return m_PixelBudget;
    }
    int w = 0;
    int h = 0;
    if (m_Renderer == nullptr || SDL_GetRendererOutputSize(m_Renderer, &w, &h) != 0) {
        return kMinPixelBudget;
    }
    return std::max(kMinPixelBudget, 2 * static_cast<std::size_t>(std::max(0, w)) *
                                         static_cast<std::size_t>(std::max(0, h)));
}

// Every pointer handed out by Render is invalid after this.
void TextRenderer::Clear() {
    for (Entry& e : m_Entries) {
        DrawQueue::DestroyTexture(e.text.texture);
    }
    m_Entries.clear();
    m_Index.clear();
    m_Pixels = 0;
}

const TextTexture* TextRenderer::Render(Font& font, std::string_view utf8, const TextStyle& style) {
    if (utf8.empty() || !m_Renderer) {
        return nullptr;
    }
    // Separators keep neighbouring numbers apart, so outline 1 with wrap 12 differs from outline
    // 11 with wrap 2. The text comes last and may contain the separator itself.
    std::string key = std::to_string(font.Id()) + '|' + std::to_string(style.outlinePx) + '|' +
                      std::to_string(style.wrapWidthPx) + '|' +
                      std::to_string(static_cast<int>(style.align)) + '|';
    AppendColor(key, style.color);
    AppendColor(key, style.outlineColor);
    key.push_back('|');
    key.append(utf8);
    auto found = m_Index.find(key);
    if (found != m_Index.end()) {
        // Splicing relinks the node without copying it, so the iterators in the index and pointers
        // to the entry stay valid.
        m_Entries.splice(m_Entries.begin(), m_Entries, found->second);
        return &found->second->text;
    }

    std::string text(utf8);
    SDL_Surface* surface =
        RenderLines(font.Handle(), text, style.color, style.wrapWidthPx, style.align);
    if (!surface) {
        throw std::runtime_error("Cannot render the text '" + text + "' with font '" +
                                 font.File().string() + "': " + TTF_GetError());
    }
    if (style.outlinePx > 0) {
        // The outline is the same text drawn with thick glyph borders; the fill goes on top,
        // shifted by the border width, which the outlined surface is larger by on each side.
        SDL_Surface* outline = RenderLines(font.OutlineHandle(style.outlinePx), text,
                                           style.outlineColor, style.wrapWidthPx, style.align);
        // If the outline cannot be rendered, the plain fill is cached and used instead of
        // throwing.
        if (outline) {
            // Blending lets the smooth glyph edges of the fill mix with the outline below instead
            // of replacing it.
            SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
            SDL_Rect at{style.outlinePx, style.outlinePx, surface->w, surface->h};
            SDL_BlitSurface(surface, nullptr, outline, &at);
            SDL_FreeSurface(surface);
            surface = outline;
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_Renderer, surface);
    TextTexture result{texture, surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (!texture) {
        throw std::runtime_error("Cannot make a texture for the text '" + text +
                                 "': " + SDL_GetError());
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    // The entry holds its own copy of the key, because eviction starts from the list and needs it
    // to find the index slot.
    m_Entries.push_front(Entry{key, result});
    m_Index.emplace(std::move(key), m_Entries.begin());
    m_Pixels += PixelsOf(result);
    // The newest entry always stays, however large: it is about to be drawn.
    const std::size_t budget = PixelBudget();
    while (m_Entries.size() > 1 && (m_Entries.size() > m_Capacity || m_Pixels > budget)) {
        Entry& last = m_Entries.back();
        DrawQueue::DestroyTexture(last.text.texture);
        m_Pixels -= PixelsOf(last.text);
        // The index slot goes before the list node, since last refers into that node.
        m_Index.erase(last.key);
        m_Entries.pop_back();
    }
    return &m_Entries.front().text;
}

void TextRenderer::Draw(Font& font, std::string_view utf8, const TextStyle& style, Vec2 position,
                        Vec2 pivot, float alpha, float scale) {
    const TextTexture* t = Render(font, utf8, style);
    if (!t || alpha <= 0.f || scale <= 0.f) {
        return;
    }
    float w = static_cast<float>(t->width) * scale;
    float h = static_cast<float>(t->height) * scale;
    // A 100 x 20 text with pivot (0.5, 0.5) at (200, 50) starts at (150, 40).
    SDL_FRect dst{position.x - pivot.x * w, position.y - pivot.y * h, w, h};
    // Alpha is not part of the key, so a fade reuses one texture; the texture remembers the value,
    // so each draw sets it again.
    SDL_SetTextureAlphaMod(t->texture, Color::ToByte(alpha));
    DrawQueue::Copy(m_Renderer, t->texture, nullptr, &dst);
}

// Of the style, only outlinePx matters here.
Vec2 TextRenderer::Measure(Font& font, std::string_view utf8, const TextStyle& style) {
    return font.Measure(utf8, style.outlinePx);
}

}  // namespace fw
