/*
 * Turns circles, rounded rectangles, lines and convex polygons into a ring of points and draws
 * each ring as one triangle fan with a single geometry call. The world-space functions use the
 * camera to turn positions and lengths into pixels, then join the pixel path. Segment counts
 * follow the radius in pixels, so small shapes stay cheap. No state is kept here between calls.
 */
#include "framework/render/Shapes.h"

#include <SDL_render.h>

#include <algorithm>
#include <cmath>

#include "framework/render/Camera.h"
#include "framework/render/DrawQueue.h"

namespace fw {

namespace {

constexpr float kPi = 3.14159265358979323846f;

SDL_Vertex Vertex(Vec2 p, SDL_Color c) {
    return SDL_Vertex{{p.x, p.y}, c, {0.f, 0.f}};
}

// Draws a fan around centre through the ring of points, with separate centre and rim colours.
void Fan(SDL_Renderer* renderer, Vec2 centre, const Vec2* ring, std::size_t count, SDL_Color inner,
         SDL_Color outer) {
    // A single ring point would give only the triangle 0, 1, 1, which has no area.
    if (!renderer || count < 2) {
        return;
    }
    std::vector<SDL_Vertex> verts;
    verts.reserve(count + 1);
    verts.push_back(Vertex(centre, inner));
    for (std::size_t i = 0; i < count; ++i) {
        verts.push_back(Vertex(ring[i], outer));
    }
    std::vector<int> indices;
    indices.reserve(count * 3);
    const int n = static_cast<int>(count);
    for (int i = 0; i < n; ++i) {
        indices.push_back(0);
        indices.push_back(1 + i);
        // The modulo closes the ring: with 4 points the last triangle is 0, 4, 1.
        indices.push_back(1 + (i + 1) % n);
    }
    // Without a texture, SDL blends geometry by the renderer's draw blend mode; without this line,
    // translucent colours and fading rims could be drawn opaque.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    DrawQueue::Geometry(renderer, nullptr, verts.data(), static_cast<int>(verts.size()),
                        indices.data(), static_cast<int>(indices.size()));
}

// The last point stops one step short of the full turn, because Fan joins it to the first; a
// repeated point would add an empty triangle.
std::vector<Vec2> Ring(Vec2 centre, float radius, int segments) {
    std::vector<Vec2> ring;
    ring.reserve(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return ring;
}

void Fan(SDL_Renderer* renderer, Vec2 centre, const std::vector<Vec2>& ring, SDL_Color inner,
         SDL_Color outer) {
    Fan(renderer, centre, ring.data(), ring.size(), inner, outer);
}

}  // namespace

void Shapes::FillFan(SDL_Renderer* renderer, Vec2 centre, const Vec2* ring, std::size_t count,
                     Color inner, Color outer) {
    Fan(renderer, centre, ring, count, inner.ToSdl(), outer.ToSdl());
}

// Three segments for every four pixels of radius, rounded down and held within 12 to 128. Radius
// 40 gives 30, radius 10 gives 7 and is raised to 12, and from about 171 pixels the upper limit
// holds.
int Shapes::CircleSegments(float radiusPixels) {
    return std::clamp(static_cast<int>(radiusPixels * 0.75f), 12, 128);
}

// Fans around the average of the points. In a convex polygon that average lies inside, so the
// triangles do not overlap; in a concave one they could, and a translucent colour would then be
// blended twice.
void Shapes::FillConvex(SDL_Renderer* renderer, const Vec2* points, std::size_t count,
                        Color color) {
    if (!renderer || count < 3) {
        return;
    }
    Vec2 centre;
    for (std::size_t i = 0; i < count; ++i) {
        centre += points[i];
    }
    centre = centre / static_cast<float>(count);
    SDL_Color c = color.ToSdl();
    Fan(renderer, centre, points, count, c, c);
}

void Shapes::FillCircle(SDL_Renderer* renderer, Vec2 centre, float radius, Color color) {
    if (!renderer || radius <= 0.f) {
        return;
    }
    SDL_Color c = color.ToSdl();
    Fan(renderer, centre, Ring(centre, radius, CircleSegments(radius)), c, c);
}

void Shapes::SoftCircle(SDL_Renderer* renderer, Vec2 centre, float radius, Color color) {
    if (!renderer || radius <= 0.f) {
        return;
    }
    Fan(renderer, centre, Ring(centre, radius, CircleSegments(radius)), color.ToSdl(),
        color.WithAlpha(0.f).ToSdl());
}

std::vector<Vec2> Shapes::RoundedRectPoints(Vec2 size, float radius, int segmentsPerCorner) {
    float hx = std::abs(size.x) * 0.5f, hy = std::abs(size.y) * 0.5f;
    // A 4 x 2 rectangle with radius 3 is drawn with radius 1, which turns its short sides into
    // half circles.
    radius = std::clamp(radius, 0.f, std::min(hx, hy));
    // This also keeps a segment count of 0 away from the division in the arc angle.
    if (radius <= 0.f || segmentsPerCorner < 1) {
        return {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    }
    // Corner centres counter-clockwise from bottom-right, each arc a quarter turn.
    const Vec2 corners[4] = {{hx - radius, -hy + radius},
                             {hx - radius, hy - radius},
                             {-hx + radius, hy - radius},
                             {-hx + radius, -hy + radius}};
    std::vector<Vec2> pts;
    // Each arc includes both of its ends, hence the extra point: 3 segments per corner make 16
    // points.
    pts.reserve(static_cast<std::size_t>(4 * (segmentsPerCorner + 1)));
    for (int c = 0; c < 4; ++c) {
        // The arcs start at -90, 0, 90 and 180 degrees, in the order of the corners. The straight
        // sides need no points of their own, as they join the end of one arc to the start of the
        // next.
        float start = -kPi * 0.5f + static_cast<float>(c) * kPi * 0.5f;
        for (int i = 0; i <= segmentsPerCorner; ++i) {
            float a =
                start + kPi * 0.5f * static_cast<float>(i) / static_cast<float>(segmentsPerCorner);
            pts.push_back(
                {corners[c].x + radius * std::cos(a), corners[c].y + radius * std::sin(a)});
        }
    }
    return pts;
}

void Shapes::FillRoundedRect(SDL_Renderer* renderer, const SDL_FRect& rect, float radius,
                             Color color) {
    if (!renderer || rect.w <= 0.f || rect.h <= 0.f) {
        return;
    }
    Vec2 centre{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    int segs = std::max(2, CircleSegments(radius) / 4);
    std::vector<Vec2> pts = RoundedRectPoints({rect.w, rect.h}, radius, segs);
    // The outline is centred on the origin, so it is moved to the middle of rect. With y down it
    // runs the other way round, which FillConvex accepts.
    for (Vec2& p : pts) {
        p += centre;
    }
    FillConvex(renderer, pts.data(), pts.size(), color);
}

void Shapes::Line(SDL_Renderer* renderer, Vec2 from, Vec2 to, float width, Color color) {
    Vec2 d = to - from;
    float len = d.Length();
    // Stopping at zero length also protects the division by len below.
    if (!renderer || len <= 0.f || width <= 0.f) {
        return;
    }
    // Perpendicular to the line and half its width long: d = (10, 0) with width 4 gives n = (0,
    // 2), so the corners lie 2 pixels to either side.
    Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f / len);
    Vec2 quad[4] = {from + n, to + n, to - n, from - n};
    FillConvex(renderer, quad, 4, color);
}

void Shapes::FillCircleWorld(SDL_Renderer* renderer, const Camera& camera, Vec2 centre,
                             float radius, Color color) {
    FillCircle(renderer, camera.WorldToScreen(Vec3(centre)), camera.WorldToPixels(radius), color);
}

void Shapes::FillRoundedRectWorld(SDL_Renderer* renderer, const Camera& camera, Vec2 centre,
                                  Vec2 size, float radius, float rotation, Color color) {
    int segs = std::max(2, CircleSegments(camera.WorldToPixels(radius)) / 4);
    std::vector<Vec2> pts = RoundedRectPoints(size, radius, segs);
    float r = rotation * kPi / 180.f;
    float c = std::cos(r), s = std::sin(r);
    for (Vec2& p : pts) {
        // The turn is made in world space, before y is flipped for the screen, so a positive angle
        // stays counter-clockwise: 90 degrees takes (1, 0) to (0, 1).
        Vec2 w{centre.x + p.x * c - p.y * s, centre.y + p.x * s + p.y * c};
        p = camera.WorldToScreen(Vec3(w));
    }
    FillConvex(renderer, pts.data(), pts.size(), color);
}

// The width is a world length too, so it is converted like the end points, and Line then checks it
// in pixels.
void Shapes::LineWorld(SDL_Renderer* renderer, const Camera& camera, Vec2 from, Vec2 to,
                       float width, Color color) {
    Line(renderer, camera.WorldToScreen(Vec3(from)), camera.WorldToScreen(Vec3(to)),
         camera.WorldToPixels(width), color);
}

}  // namespace fw
