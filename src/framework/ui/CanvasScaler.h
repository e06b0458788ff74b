#pragma once

#include <SDL_rect.h>

#include <array>

#include "framework/core/Vector.h"
#include "framework/ui/Affine2D.h"
#include "framework/ui/UiRect.h"

namespace fw {

// Fits the reference canvas (1080 x 1920 pixels, portrait) into the screen at the largest
// uniform scale that shows all of it, centred; where the aspects differ, bars fill the rest of
// the screen (left and right on a wide window, top and bottom on a tall one). Canvas space has
// y up and its origin at the canvas's lower-left corner; screen space is output pixels with y
// down and the origin top-left.
class CanvasScaler {
public:
    static constexpr Vec2 kReferenceSize{1080.f, 1920.f};

    explicit CanvasScaler(Vec2 referenceSize = kReferenceSize) : m_Reference(referenceSize) {}

    Vec2 ReferenceSize() const { return m_Reference; }
    void SetScreenSize(Vec2 pixels) { m_Screen = pixels; }
    Vec2 ScreenSize() const { return m_Screen; }

    // Screen pixels per canvas pixel.
    float ScaleFactor() const;
    // Screen position of the canvas's upper-left corner.
    Vec2 Offset() const;
    Vec2 CanvasToScreen(Vec2 canvas) const;
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Affine2D CanvasToScreenMatrix() const;
    // The part of the screen the canvas covers.
    SDL_FRect CanvasScreenRect() const;
    bool IsOnCanvas(Vec2 screen) const;
    // The letterbox bars, screen pixels (zero-sized when the aspects match).
    std::array<SDL_FRect, 2> Bars() const;

private:
    Vec2 m_Reference;
    Vec2 m_Screen{kReferenceSize};
};

}  // namespace fw
