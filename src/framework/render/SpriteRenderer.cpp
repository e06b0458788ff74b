#include "framework/render/SpriteRenderer.h"

#include <SDL_render.h>

#include <cmath>

#include "framework/render/Camera.h"
#include "framework/render/DrawQueue.h"

namespace fw {

void SpriteRenderer::Draw(const RenderContext& context) {
    Node* node = GetNode();
    if (!m_Sprite.texture || !node || m_Color.a <= 0.f) {
        return;
    }
    const Camera& camera = *context.camera;
    const float ppu = camera.PixelsPerUnit();
    const Vec2 size = Size();
    const Vec2 scale = node->WorldScale();
    float w = size.x * scale.x * ppu;
    float h = size.y * scale.y * ppu;
    // A negative size or scale mirrors around the pivot, the same as a flip.
    const bool flipX = m_FlipX != (w < 0.f);
    const bool flipY = m_FlipY != (h < 0.f);
    w = std::abs(w);
    h = std::abs(h);
    if (w <= 0.f || h <= 0.f) {
        return;
    }
    Vec2 pivot = m_Sprite.pivot;
    if (flipX) {
        pivot.x = 1.f - pivot.x;
    }
    if (flipY) {
        pivot.y = 1.f - pivot.y;
    }
    // Screen y grows downwards, so the pivot's distance from the top is 1 - pivot.y.
    const Vec2 at = camera.WorldToScreen(node->WorldPosition());
    const SDL_FPoint centre{pivot.x * w, (1.f - pivot.y) * h};
    const SDL_FRect dst{at.x - centre.x, at.y - centre.y, w, h};
    const SDL_Rect src = m_Sprite.SourceRect();
    const SDL_Color c = m_Color.ToSdl();
    SDL_SetTextureColorMod(m_Sprite.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(m_Sprite.texture, c.a);
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // World rotation is counter-clockwise with y up; SDL turns clockwise on a y-down screen.
    DrawQueue::CopyEx(context.renderer, m_Sprite.texture, &src, &dst, -node->WorldRotation(),
                      &centre, static_cast<SDL_RendererFlip>(flip));
}

}  // namespace fw
