/*
 * Draws a sprite or a flat colour over the node's rectangle and decides which touches count. Draw
 * tints the colour, picks the texture, may shrink the rectangle to the sprite's proportions and
 * then branches on the image type. Simple images, and sliced ones without insets, leave the switch
 * and end as a rounded rectangle or a plain quad.
 */
#include "framework/ui/Image.h"

#include <algorithm>

#include "framework/ui/RectTransform.h"
#include "framework/ui/UiPainter.h"

namespace fw {

void Image::SetFillAmount(float amount) {
    m_FillAmount = std::clamp(amount, 0.f, 1.f);
}

void Image::SetAlphaHitTest(float threshold, std::shared_ptr<const UiAlphaMask> mask) {
    m_AlphaThreshold = threshold;
    m_AlphaMask = std::move(mask);
}

bool Image::HitTest(Vec2 localPoint, const UiRect& rect) const {
    // With a threshold of 0, or no mask, sprite or area, the whole rectangle catches touches; the
    // area check also guards the divisions by size below.
    if (m_AlphaThreshold <= 0.f || !m_AlphaMask || !m_Sprite || rect.Empty()) {
        return true;
    }
    // The mask covers the whole texture: map the point through the sprite's region.
    const UiUv uv = UiPainter::SpriteUv(*m_Sprite);
    const float fx = (localPoint.x - rect.min.x) / rect.size.x;
    const float fy = (localPoint.y - rect.min.y) / rect.size.y;
    const float u = uv.u0 + (uv.u1 - uv.u0) * fx;
    // Local y points up while v0 is the top edge: with v0 = 0 and v1 = 1, a point a quarter of the
    // way up reads v = 0.75.
    const float v = uv.v1 + (uv.v0 - uv.v1) * fy;
    return m_AlphaMask->At(u, v) >= m_AlphaThreshold;
}

void Image::SetNativeSize() {
    if (!m_Sprite) {
        return;
    }
    RectTransform& rect = Rect();
    // The flag picks the axis: false sets the width, true the height.
    rect.SetSizeWithCurrentAnchors(false, m_Sprite->PixelSize().x);
    rect.SetSizeWithCurrentAnchors(true, m_Sprite->PixelSize().y);
}

void Image::Draw(const UiDrawContext& ctx) {
    const Color color = GetColor() * ctx.tint;
    if (color.a <= 0.f || !ctx.painter) {
        return;
    }
    UiPainter& painter = *ctx.painter;
    UiRect rect = ctx.rect;
    const bool grey = m_Material && m_Material->effect == UiMaterialEffect::Greyscale;
    // An invalid sprite counts as none, so the image is drawn as a flat colour.
    const UiSprite* sprite = m_Sprite && m_Sprite->Valid() ? m_Sprite.get() : nullptr;
    SDL_Texture* texture = sprite ? sprite->texture : nullptr;
    Color drawColor = color;
    if (grey) {
        SDL_Texture* greyTexture =
            sprite && ctx.services ? ctx.services->GreyTexture(*sprite) : nullptr;
        if (greyTexture) {
            texture = greyTexture;
        } else {
            // No file to desaturate: a flat grey of the same brightness.
            const float l = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
            drawColor = Color{l, l, l, color.a};
        }
    }
    if (sprite && m_PreserveAspect && m_Type != ImageType::Sliced) {
        const Vec2 px = sprite->PixelSize();
        // The smaller ratio keeps the sprite inside: 100 x 50 pixels in a 200 x 200 rectangle
        // scale by 2 to 200 x 100, then get centred.
        const float scale = std::min(rect.size.x / px.x, rect.size.y / px.y);
        const Vec2 size = px * scale;
        rect = {rect.Center() - size * 0.5f, size};
    }
    const UiUv uv = sprite ? UiPainter::SpriteUv(*sprite) : UiUv{};
    switch (m_Type) {
        case ImageType::Sliced:
            if (sprite && sprite->border.Any()) {
                painter.Sliced(*sprite, texture, ctx.toScreen, rect, drawColor);
                return;
            }
            break;
        case ImageType::Filled: {
            if (m_FillAmount <= 0.f) {
                return;
            }
            if (m_FillMethod == FillMethod::Radial360) {
                painter.Polygon(
                    texture, ctx.toScreen,
                    UiPainter::RadialFillPolygon(rect, m_FillOrigin, m_FillAmount, m_FillClockwise),
                    rect, uv, drawColor);
                return;
            }
            UiRect part = rect;
            UiUv partUv = uv;
            const float f = m_FillAmount;
            // Rectangle and UVs are cut by the same fraction, so the sprite is revealed rather
            // than squeezed. At f = 0.25 from the right, with u0 = 0 and u1 = 1, u0 becomes 0.75.
            if (m_FillMethod == FillMethod::Horizontal) {
                part.size.x = rect.size.x * f;
                if (m_FillOrigin == 1) {
                    part.min.x = rect.Max().x - part.size.x;
                    partUv.u0 = uv.u1 - (uv.u1 - uv.u0) * f;
                } else {
                    partUv.u1 = uv.u0 + (uv.u1 - uv.u0) * f;
                }
            } else {
                part.size.y = rect.size.y * f;
                if (m_FillOrigin == 1) {
                    part.min.y = rect.Max().y - part.size.y;
                    // Filling from the top keeps v0 and moves v1 towards it; filling from the
                    // bottom does the reverse.
                    partUv.v1 = uv.v0 + (uv.v1 - uv.v0) * f;
                } else {
                    partUv.v0 = uv.v1 - (uv.v1 - uv.v0) * f;
                }
            }
            painter.Quad(texture, ctx.toScreen, part, partUv, drawColor);
            return;
        }
        case ImageType::Simple:
            break;
    }
    // The corner radius matters only without a texture; a sprite takes the quad below.
    if (!texture && m_CornerRadius > 0.f) {
        painter.RoundedRect(ctx.toScreen, rect, m_CornerRadius, drawColor);
        return;
    }
    painter.Quad(texture, ctx.toScreen, rect, uv, drawColor);
}

}  // namespace fw
