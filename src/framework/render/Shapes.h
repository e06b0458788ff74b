#pragma once

#include <SDL_rect.h>

#include <cstddef>
#include <vector>

#include "framework/core/Vector.h"
#include "framework/render/Color.h"

struct SDL_Renderer;

namespace fw {

class Camera;

// Filled shapes drawn as triangles through SDL_RenderGeometry: circles, soft circles (alpha
// falling to 0 at the rim, for glows and particles), rounded rectangles and thick lines, in
// pixels or in world units through a camera. Used for debug views and simple effects.
class Shapes {
public:
    // Pixel space (screen coordinates, y down).
    // A convex polygon; points in order around it (either direction).
    static void FillConvex(SDL_Renderer* renderer, const Vec2* points, std::size_t count,
                           Color color);
    // Triangles from centre to each edge of the closed ring of points, coloured inner at the
    // centre and outer on the ring (a gradient when they differ).
    static void FillFan(SDL_Renderer* renderer, Vec2 centre, const Vec2* ring, std::size_t count,
                        Color inner, Color outer);
    static void FillCircle(SDL_Renderer* renderer, Vec2 centre, float radius, Color color);
    // Full colour at the centre, alpha 0 at radius.
    static void SoftCircle(SDL_Renderer* renderer, Vec2 centre, float radius, Color color);
    static void FillRoundedRect(SDL_Renderer* renderer, const SDL_FRect& rect, float radius,
                                Color color);
    static void Line(SDL_Renderer* renderer, Vec2 from, Vec2 to, float width, Color color);

    // World space (world units, y up) through camera.
    static void FillCircleWorld(SDL_Renderer* renderer, const Camera& camera, Vec2 centre,
                                float radius, Color color);
    // A rectangle of size centred on centre, turned rotation degrees counter-clockwise.
    static void FillRoundedRectWorld(SDL_Renderer* renderer, const Camera& camera, Vec2 centre,
                                     Vec2 size, float radius, float rotation, Color color);
    static void LineWorld(SDL_Renderer* renderer, const Camera& camera, Vec2 from, Vec2 to,
                          float width, Color color);

    // Outline of a rounded rectangle of size centred on the origin, counter-clockwise with y up;
    // radius is clamped to half the shorter side (0 gives the plain rectangle).
    static std::vector<Vec2> RoundedRectPoints(Vec2 size, float radius, int segmentsPerCorner);
    // Segments that make a circle of radiusPixels look round.
    static int CircleSegments(float radiusPixels);
};

}  // namespace fw
