/*
 * Converts between canvas and screen space with one uniform scale and a centring offset. Both are
 * worked out afresh from the two stored sizes on each call, so a new screen size takes effect at
 * once. The conversions, the matrix and the covered rectangle all build on ScaleFactor and Offset
 * and so agree with one another.
 */
#include "framework/ui/CanvasScaler.h"

#include <algorithm>

namespace fw {

float CanvasScaler::ScaleFactor() const {
    if (m_Reference.x <= 0.f || m_Reference.y <= 0.f) {
        return 1.f;
    }
    // The smaller ratio makes both sides fit: a 1920 x 1080 screen gives min(1.78, 0.5625) =
    // 0.5625, so the default canvas is 607.5 pixels wide.
    return std::min(m_Screen.x / m_Reference.x, m_Screen.y / m_Reference.y);
}

Vec2 CanvasScaler::Offset() const {
    const float k = ScaleFactor();
    return {(m_Screen.x - m_Reference.x * k) * 0.5f, (m_Screen.y - m_Reference.y * k) * 0.5f};
}

Vec2 CanvasScaler::CanvasToScreen(Vec2 canvas) const {
    const float k = ScaleFactor();
    const Vec2 o = Offset();
    return {o.x + canvas.x * k, o.y + (m_Reference.y - canvas.y) * k};
}

Vec2 CanvasScaler::ScreenToCanvas(Vec2 screen) const {
    const float k = ScaleFactor();
    // A zero-sized screen gives scale 0, which can't be divided by.
    if (k <= 0.f) {
        return {};
    }
    const Vec2 o = Offset();
    return {(screen.x - o.x) / k, m_Reference.y - (screen.y - o.y) / k};
}

Affine2D CanvasScaler::CanvasToScreenMatrix() const {
    const float k = ScaleFactor();
    const Vec2 o = Offset();
    return {k, 0.f, 0.f, -k, o.x, o.y + m_Reference.y * k};
}

SDL_FRect CanvasScaler::CanvasScreenRect() const {
    const float k = ScaleFactor();
    const Vec2 o = Offset();
    return {o.x, o.y, m_Reference.x * k, m_Reference.y * k};
}

bool CanvasScaler::IsOnCanvas(Vec2 screen) const {
    const SDL_FRect r = CanvasScreenRect();
    return screen.x >= r.x && screen.y >= r.y && screen.x <= r.x + r.w && screen.y <= r.y + r.h;
}

std::array<SDL_FRect, 2> CanvasScaler::Bars() const {
    const SDL_FRect r = CanvasScreenRect();
    // One axis fits exactly, so one pair of bars is enough; a gap of up to half a pixel counts as
    // none.
    if (r.w < m_Screen.x - 0.5f) {
        return {SDL_FRect{0.f, 0.f, r.x, m_Screen.y},
                SDL_FRect{r.x + r.w, 0.f, m_Screen.x - r.x - r.w, m_Screen.y}};
    }
    if (r.h < m_Screen.y - 0.5f) {
        return {SDL_FRect{0.f, 0.f, m_Screen.x, r.y},
                SDL_FRect{0.f, r.y + r.h, m_Screen.x, m_Screen.y - r.y - r.h}};
    }
    return {SDL_FRect{0.f, 0.f, 0.f, 0.f}, SDL_FRect{0.f, 0.f, 0.f, 0.f}};
}

}  // namespace fw
