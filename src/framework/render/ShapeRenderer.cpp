/*
 * Builds the shape's outline in the node's local space, carries every point through the node's
 * world transform and the camera into pixels, and fills the ring as a fan around the node's
 * position. The outline is rebuilt on each draw, so changes to size, kind or node show at once.
 */
#include "framework/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/render/Camera.h"
#include "framework/render/Shapes.h"

namespace fw {

void ShapeRenderer::Draw(const RenderContext& context) {
    Node* node = GetNode();
    if (!node || m_Color.a <= 0.f || m_Size.x == 0.f || m_Size.y == 0.f) {
        return;
    }
    const Camera& camera = *context.camera;
    const Vec2 scale = node->WorldScale();
    // Half the longer scaled side sets the detail: size (2, 1) at scale (3, 3) counts as a radius
    // of 3 world units.
    const float pixels = camera.WorldToPixels(
        std::max(std::abs(m_Size.x * scale.x), std::abs(m_Size.y * scale.y)) * 0.5f);

    // Outline in the node's local space, then through the node's world transform to pixels.
    std::vector<Vec2> pts;
    if (m_Kind == ShapeKind::RoundedRect) {
        float r = m_CornerRadius;
        float s = std::max(std::abs(scale.x), std::abs(scale.y));
        // CircleSegments covers a full turn and a corner needs a quarter of it, so 3 to 32
        // segments.
        int segs = std::max(2, Shapes::CircleSegments(camera.WorldToPixels(r * s)) / 4);
        pts = Shapes::RoundedRectPoints(m_Size, r, segs);
    } else {
        int segs = Shapes::CircleSegments(pixels);
        pts.reserve(static_cast<std::size_t>(segs));
        for (int i = 0; i < segs; ++i) {
            float a = 6.28318530718f * static_cast<float>(i) / static_cast<float>(segs);
            pts.push_back({m_Size.x * 0.5f * std::cos(a), m_Size.y * 0.5f * std::sin(a)});
        }
    }
    for (Vec2& p : pts) {
        p = camera.WorldToScreen(Vec3(node->LocalToWorld(p)));
    }
    const Vec2 centre = camera.WorldToScreen(node->WorldPosition());
    const Color rim = m_Kind == ShapeKind::SoftEllipse ? m_Color.WithAlpha(0.f) : m_Color;
    Shapes::FillFan(context.renderer, centre, pts.data(), pts.size(), m_Color, rim);
}

}  // namespace fw
