#pragma once

#include <SDL_render.h>

#include <vector>

#include "framework/render/Color.h"
#include "framework/ui/Affine2D.h"
#include "framework/ui/UiRect.h"

namespace fw {

struct UiSprite;

// Texture coordinates of a rectangle: (u0, v0) at its upper-left corner, (u1, v1) at its
// lower-right, as fractions of the texture (v grows downwards, as in the picture).
struct UiUv {
    float u0 = 0.f;
    float v0 = 0.f;
    float u1 = 1.f;
    float v1 = 1.f;
};

// Draws UI geometry through SDL_RenderGeometry: shapes are given in an element's space (y up)
// and a map to the screen, so turned and scaled elements draw with the same code. A null
// texture draws flat colour.
class UiPainter {
public:
    explicit UiPainter(SDL_Renderer* renderer) : m_Renderer(renderer) {}

    SDL_Renderer* Renderer() const { return m_Renderer; }

    // A textured (or flat) rectangle.
    void Quad(SDL_Texture* texture, const Affine2D& toScreen, const UiRect& rect, UiUv uv,
              Color color);
    // The sprite stretched over rect with its corners kept (9-slice); borders are in canvas
    // pixels (one per texture pixel) and shrink together when rect is too small for them.
    void Sliced(const UiSprite& sprite, SDL_Texture* texture, const Affine2D& toScreen,
                const UiRect& rect, Color color);
    // A convex polygon (points in order around it), textured by mapping uvRect onto uv.
    void Polygon(SDL_Texture* texture, const Affine2D& toScreen, const std::vector<Vec2>& points,
                 const UiRect& uvRect, UiUv uv, Color color);
    // A rectangle with rounded corners of radius (canvas pixels), flat colour.
    void RoundedRect(const Affine2D& toScreen, const UiRect& rect, float radius, Color color);

    // The uv of a sprite's region.
    static UiUv SpriteUv(const UiSprite& sprite);
    // The part of rect a radial fill covers: the centre, then the boundary points of the swept
    // sector in order. origin: 0 bottom, 1 right, 2 top, 3 left; amount 0..1.
    static std::vector<Vec2> RadialFillPolygon(const UiRect& rect, int origin, float amount,
                                               bool clockwise);

private:
    void Flush(SDL_Texture* texture);
    void AddVertex(const Affine2D& toScreen, Vec2 local, float u, float v, SDL_Color color);

    SDL_Renderer* m_Renderer;
    std::vector<SDL_Vertex> m_Vertices;
    std::vector<int> m_Indices;
};

}  // namespace fw
