#pragma once

#include "framework/core/Vector.h"
#include "framework/scene/Node.h"

namespace fw {

// An orthographic 2D camera: it looks at its node's world position and shows orthographicSize
// world units above and below that point; the width follows the viewport's aspect. World y
// points up, screen y points down, and the screen origin is the viewport's top-left pixel.
// The camera's rotation is not used.
class Camera : public Component {
public:
    explicit Camera(float orthographicSize = 5.f) : m_OrthographicSize(orthographicSize) {}

    // Half the visible height, world units.
    float OrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size) {
        m_OrthographicSize = size > 0.f ? size : m_OrthographicSize;
    }
    // Size of the area drawn to, pixels. The render system keeps it equal to the backend's
    // output size; set it yourself for a camera it does not draw with.
    Vec2 ViewportSize() const { return m_Viewport; }
    void SetViewportSize(Vec2 pixels) { m_Viewport = pixels; }

    // Pixels per world unit at the current size and viewport.
    float PixelsPerUnit() const;
    // Half the visible width, world units.
    float HalfWidth() const;
    // The point the camera looks at, world units (its node's world position; origin without one).
    Vec3 Position() const;

    // World point -> pixel of the viewport (z is ignored).
    Vec2 WorldToScreen(Vec3 world) const;
    // Pixel of the viewport -> world point on the plane z = 0.
    Vec3 ScreenToWorld(Vec2 screen) const;
    // World length -> pixels and back (for sizes, radii, line widths).
    float WorldToPixels(float worldLength) const { return worldLength * PixelsPerUnit(); }
    float PixelsToWorld(float pixels) const;

private:
    float m_OrthographicSize = 5.f;  // world units
    Vec2 m_Viewport{0.f, 0.f};       // pixels
};

}  // namespace fw
