/*
 * Draws a label as one textured quad: the text is rendered at screen resolution, shrunk by
 * repeated tries when best fit is on, then placed in the rectangle by its alignment. Sizes are
 * multiplied by the screen scale for rendering, and the texture's size is divided by it again for
 * placing.
 */
#include "framework/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "framework/render/Font.h"
#include "framework/render/TextRenderer.h"
#include "framework/ui/UiPainter.h"

namespace fw {

namespace {

TextAlign HorizontalOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            return TextAlign::Left;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return TextAlign::Right;
        default:
            return TextAlign::Center;
    }
}

// 0 top, 1 middle, 2 bottom.
int VerticalOf(TextAnchor a) {
    // Relies on TextAnchor listing rows of three from upper to lower: MiddleRight is 5, and 5 / 3
    // gives 1.
    return static_cast<int>(a) / 3;
}

}  // namespace

void Text::Draw(const UiDrawContext& ctx) {
    const Color color = GetColor() * ctx.tint;
    if (m_Text.empty() || color.a <= 0.f || !ctx.painter || !ctx.services) {
        return;
    }
    const float k = ctx.screenScale > 0.f ? ctx.screenScale : 1.f;
    const UiRect& rect = ctx.rect;
    int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(m_FontSize) * k)));
    const int minPx = std::max(1, static_cast<int>(std::lround(static_cast<float>(m_MinSize) * k)));
    TextStyle style;
    // Glyphs and outline are rendered opaque and the alpha goes on the quad, so both fade together
    // as one picture.
    style.color = Color{color.r, color.g, color.b, 1.f};
    style.outlinePx =
        m_OutlineWidth > 0.f ? std::max(1, static_cast<int>(std::lround(m_OutlineWidth * k))) : 0;
    style.outlineColor = Color{m_OutlineColor.r * ctx.tint.r, m_OutlineColor.g * ctx.tint.g,
                               m_OutlineColor.b * ctx.tint.b, 1.f};
    style.wrapWidthPx = m_Wrap ? std::max(1, static_cast<int>(rect.size.x * k)) : 0;
    style.align = HorizontalOf(m_Alignment);

    const TextTexture* texture = nullptr;
    // Each try scales the size by the tighter side. At scale 1.5, size 40 starts at 60 px; a
    // texture 300 px wide is 200 canvas pixels, so a width of 150 gives 0.75 and the next try is
    // 45 px. Taking at least one pixel off keeps it moving when rounding would not. If the minimum
    // or the last try is still too big, that texture is drawn and overflows.
    for (int attempt = 0; attempt < 12; ++attempt) {
        Font* font = ctx.services->GetFont(m_Font, px);
        if (!font) {
            return;
        }
        texture = ctx.services->Text().Render(*font, m_Text, style);
        if (!texture || !m_BestFit || px <= minPx) {
            break;
        }
        const float w = static_cast<float>(texture->width) / k;
        const float h = static_cast<float>(texture->height) / k;
        const float fit = std::min(w > rect.size.x ? rect.size.x / w : 1.f,
                                   h > rect.size.y ? rect.size.y / h : 1.f);
        if (fit >= 1.f) {
            break;
        }
        px = std::max(minPx, std::min(px - 1, static_cast<int>(static_cast<float>(px) * fit)));
    }
    if (!texture) {
        return;
    }
    const Vec2 size{static_cast<float>(texture->width) / k,
                    static_cast<float>(texture->height) / k};
    // The quad is placed by its lower left corner and y grows upwards, hence the top row subtracts
    // the height from Max().y.
    Vec2 at;
    switch (style.align) {
        case TextAlign::Left:
            at.x = rect.min.x;
            break;
        case TextAlign::Right:
            at.x = rect.Max().x - size.x;
            break;
        case TextAlign::Center:
            at.x = rect.Center().x - size.x * 0.5f;
            break;
    }
    switch (VerticalOf(m_Alignment)) {
        case 0:
            at.y = rect.Max().y - size.y;
            break;
        case 2:
            at.y = rect.min.y;
            break;
        default:
            at.y = rect.Center().y - size.y * 0.5f;
            break;
    }
    ctx.painter->Quad(texture->texture, ctx.toScreen, UiRect{at, size}, UiUv{},
                      Color{1.f, 1.f, 1.f, color.a});
}

}  // namespace fw
