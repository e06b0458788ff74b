/*
 * Turns rectangles, nine-slice sprites, polygons and rounded boxes into triangles for SDL. Each
 * shape method appends vertices and indices to two shared buffers and ends in Flush, which submits
 * them and empties both, so one call is one batch with one texture. Points stay in the element's
 * y-up space until AddVertex maps them to the screen. RoundedRect goes through Polygon, and the
 * static helpers work out texture coordinates and radial fill outlines without touching the
 * buffers.
 */
#include "framework/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

#include "framework/render/Shapes.h"
#include "framework/ui/UiSprite.h"
#include "framework/render/DrawQueue.h"

namespace fw {

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

void UiPainter::AddVertex(const Affine2D& toScreen, Vec2 local, float u, float v, SDL_Color color) {
    const Vec2 p = toScreen.Apply(local);
    m_Vertices.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, color, SDL_FPoint{u, v}});
}

// Leaves both buffers empty on every path, so geometry that could not be drawn does not leak into
// the next shape.
void UiPainter::Flush(SDL_Texture* texture) {
    if (!m_Renderer || m_Vertices.empty() || m_Indices.empty()) {
        m_Vertices.clear();
        m_Indices.clear();
        return;
    }
    if (texture) {
        // The tint and opacity are already in the vertex colours. Colour and alpha modulation left
        // on the texture by other drawing are reset so they do not apply on top.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_SetRenderDrawBlendMode(m_Renderer, SDL_BLENDMODE_BLEND);
    DrawQueue::Geometry(m_Renderer, texture, m_Vertices.data(), static_cast<int>(m_Vertices.size()),
                       m_Indices.data(), static_cast<int>(m_Indices.size()));
    m_Vertices.clear();
    m_Indices.clear();
}

void UiPainter::Quad(SDL_Texture* texture, const Affine2D& toScreen, const UiRect& rect, UiUv uv,
                     Color color) {
    if (rect.Empty() || color.a <= 0.f) {
        return;
    }
    const SDL_Color c = color.ToSdl();
    const Vec2 lo = rect.min;
    const Vec2 hi = rect.Max();
    // Indices count from the start of the buffer, so each shape offsets its own by the number of
    // vertices already there.
    const int base = static_cast<int>(m_Vertices.size());
    AddVertex(toScreen, {lo.x, hi.y}, uv.u0, uv.v0, c);  // upper-left
    AddVertex(toScreen, {hi.x, hi.y}, uv.u1, uv.v0, c);  // upper-right
    AddVertex(toScreen, {hi.x, lo.y}, uv.u1, uv.v1, c);  // lower-right
    AddVertex(toScreen, {lo.x, lo.y}, uv.u0, uv.v1, c);  // lower-left
    // Two triangles that share the diagonal from upper-left to lower-right.
    for (int i : {0, 1, 2, 0, 2, 3}) {
        m_Indices.push_back(base + i);
    }
    Flush(texture);
}

// Lays a 4 by 4 grid of vertices over the rectangle and draws its nine cells. Positions use the
// shrunken borders while texture coordinates use the full ones, so a corner that does not fit is
// squeezed and not cropped.
void UiPainter::Sliced(const UiSprite& sprite, SDL_Texture* texture, const Affine2D& toScreen,
                       const UiRect& rect, Color color) {
    if (rect.Empty() || color.a <= 0.f) {
        return;
    }
    const UiUv uv = SpriteUv(sprite);
    UiSpriteBorder b = sprite.border;
    // Shrink the corners together when the rectangle cannot hold them.
    const float sx = b.left + b.right > rect.size.x ? rect.size.x / (b.left + b.right) : 1.f;
    const float sy = b.bottom + b.top > rect.size.y ? rect.size.y / (b.bottom + b.top) : 1.f;
    const float tw = sprite.textureSize.x > 0.f ? sprite.textureSize.x : 1.f;
    const float th = sprite.textureSize.y > 0.f ? sprite.textureSize.y : 1.f;
    const float xs[4] = {rect.min.x, rect.min.x + b.left * sx, rect.Max().x - b.right * sx,
                         rect.Max().x};
    const float ys[4] = {rect.min.y, rect.min.y + b.bottom * sy, rect.Max().y - b.top * sy,
                         rect.Max().y};
    const float us[4] = {uv.u0, uv.u0 + b.left / tw, uv.u1 - b.right / tw, uv.u1};
    // Rows run from bottom to top in y, but v grows downwards, so this list starts at v1 and ends
    // at v0.
    const float vs[4] = {uv.v1, uv.v1 - b.bottom / th, uv.v0 + b.top / th, uv.v0};
    const SDL_Color c = color.ToSdl();
    const int base = static_cast<int>(m_Vertices.size());
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            AddVertex(toScreen, {xs[i], ys[j]}, us[i], vs[j], c);
        }
    }
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Columns or rows without extent, such as those of a zero border, add no triangles.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) {
                continue;
            }
            // The cell's lower-left vertex. With four vertices per row, a + 1 is to its right, a +
            // 4 above it and a + 5 diagonally opposite.
            const int a = base + j * 4 + i;
            for (int k : {a, a + 1, a + 5, a, a + 5, a + 4}) {
                m_Indices.push_back(k);
            }
        }
    }
    Flush(texture);
}

void UiPainter::Polygon(SDL_Texture* texture, const Affine2D& toScreen,
                        const std::vector<Vec2>& points, const UiRect& uvRect, UiUv uv,
                        Color color) {
    if (points.size() < 3 || color.a <= 0.f) {
        return;
    }
    const SDL_Color c = color.ToSdl();
    const int base = static_cast<int>(m_Vertices.size());
    for (const Vec2& p : points) {
        // The point's position as a fraction of uvRect. A side of zero length gives 0 and avoids
        // the division.
        const float fx = uvRect.size.x != 0.f ? (p.x - uvRect.min.x) / uvRect.size.x : 0.f;
        const float fy = uvRect.size.y != 0.f ? (p.y - uvRect.min.y) / uvRect.size.y : 0.f;
        AddVertex(toScreen, p, uv.u0 + (uv.u1 - uv.u0) * fx, uv.v1 + (uv.v0 - uv.v1) * fy, c);
    }
    // A fan around the first point: four points give the triangles 0 1 2 and 0 2 3. It fills the
    // shape correctly only if every other point is in plain view of the first.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        m_Indices.push_back(base);
        m_Indices.push_back(base + static_cast<int>(i));
        m_Indices.push_back(base + static_cast<int>(i) + 1);
    }
    Flush(texture);
}

void UiPainter::RoundedRect(const Affine2D& toScreen, const UiRect& rect, float radius,
                            Color color) {
    if (rect.Empty() || color.a <= 0.f) {
        return;
    }
    // The segment count follows the radius as seen on screen, so an enlarged element keeps smooth
    // corners. Each corner gets a quarter of a circle's segments, but at least 2.
    const float screenRadius = radius * toScreen.UniformScale();
    std::vector<Vec2> points = Shapes::RoundedRectPoints(
        rect.size, radius, std::max(2, Shapes::CircleSegments(screenRadius) / 4));
    const Vec2 centre = rect.Center();
    // The outline is built around the origin and has to be moved onto the rectangle.
    for (Vec2& p : points) {
        p += centre;
    }
    Polygon(nullptr, toScreen, points, rect, {}, color);
}

// Divides the pixel region by the texture size: x 16 and width 32 in a texture 64 wide give u from
// 0.25 to 0.75. An unknown size counts as 1 to avoid dividing by zero.
UiUv UiPainter::SpriteUv(const UiSprite& sprite) {
    const float tw = sprite.textureSize.x > 0.f ? sprite.textureSize.x : 1.f;
    const float th = sprite.textureSize.y > 0.f ? sprite.textureSize.y : 1.f;
    return {sprite.rect.x / tw, sprite.rect.y / th, (sprite.rect.x + sprite.rect.w) / tw,
            (sprite.rect.y + sprite.rect.h) / th};
}

// Walks the rectangle's edge from the start direction through the sweep, adding the corners passed
// on the way. Because the centre comes first, a triangle fan over the result also fills sectors
// larger than half a turn. An amount of zero or an empty rectangle gives no points.
std::vector<Vec2> UiPainter::RadialFillPolygon(const UiRect& rect, int origin, float amount,
                                               bool clockwise) {
    amount = std::clamp(amount, 0.f, 1.f);
    const Vec2 c = rect.Center();
    const Vec2 h = rect.size * 0.5f;
    std::vector<Vec2> out;
    if (amount <= 0.f || h.x <= 0.f || h.y <= 0.f) {
        return out;
    }
    // Start direction by origin (bottom, right, top, left), angles counter-clockwise from +x.
    static constexpr float kStart[4] = {-90.f, 0.f, 90.f, 180.f};
    // The double remainder brings negative origins into 0..3 as well: -1 becomes 3.
    const float start = kStart[((origin % 4) + 4) % 4] * kPi / 180.f;
    const float sweep = amount * 2.f * kPi * (clockwise ? -1.f : 1.f);
    // Follows a direction from the centre until it meets the nearer pair of sides. A direction
    // almost parallel to a pair gets a huge distance, so the other pair decides.
    auto boundary = [&](float angle) {
        const float dx = std::cos(angle);
        const float dy = std::sin(angle);
        const float tx = std::fabs(dx) > 1e-6f ? h.x / std::fabs(dx) : 1e30f;
        const float ty = std::fabs(dy) > 1e-6f ? h.y / std::fabs(dy) : 1e30f;
        const float t = std::min(tx, ty);
        return Vec2{c.x + dx * t, c.y + dy * t};
    };
    // The corners crossed by the sweep keep the outline exact between them.
    const float cornerAngle = std::atan2(h.y, h.x);
    const float corners[4] = {cornerAngle, kPi - cornerAngle, kPi + cornerAngle,
                              2.f * kPi - cornerAngle};
    std::vector<float> angles{0.f};
    // Corner angles lie in 0..2 pi while the sweep may start at -90 degrees or run backwards, so
    // each corner is also tried one turn earlier and later. For a square filled a quarter
    // counter-clockwise from the bottom, the corner at 315 degrees matches one turn earlier, 45
    // degrees into the sweep.
    for (int turn = -1; turn <= 1; ++turn) {
        for (float corner : corners) {
            float rel = corner + static_cast<float>(turn) * 2.f * kPi - start;
            // The small margin drops corners that coincide with either end of the sweep, which
            // would repeat a point.
            if (!clockwise && rel > 1e-5f && rel < sweep - 1e-5f) {
                angles.push_back(rel);
            } else if (clockwise && rel < -1e-5f && rel > sweep + 1e-5f) {
                angles.push_back(rel);
            }
        }
    }
    // Sorts in the direction of travel, which keeps the starting 0 in front. The end of the sweep
    // is appended afterwards as the last point.
    std::sort(angles.begin(), angles.end(),
              [clockwise](float a, float b) { return clockwise ? a > b : a < b; });
    angles.push_back(sweep);
    out.push_back(c);
    for (float a : angles) {
        out.push_back(boundary(start + a));
    }
    return out;
}

}  // namespace fw
