/*
 * Draws the texture as one tinted quad, skipping fully transparent elements and contexts without a
 * painter.
 */
#include "framework/ui/RawImage.h"

namespace fw {

void RawImage::Draw(const UiDrawContext& ctx) {
    const Color color = GetColor() * ctx.tint;
    if (!ctx.painter || color.a <= 0.f) {
        return;
    }
    ctx.painter->Quad(m_Texture, ctx.toScreen, ctx.rect, m_Uv, color);
}

}  // namespace fw
