/*
 * Converts between world units and viewport pixels with one scale, taken from the viewport's
 * height, and returns fixed fallbacks where a zero height would mean dividing by zero.
 */
#include "framework/render/Camera.h"

namespace fw {

float Camera::PixelsPerUnit() const {
    // A viewport 720 pixels high with size 5 shows 10 units, so 72 pixels per unit.
    return m_Viewport.y > 0.f ? m_Viewport.y / (2.f * m_OrthographicSize) : 0.f;
}

float Camera::HalfWidth() const {
    return m_Viewport.y > 0.f ? m_OrthographicSize * m_Viewport.x / m_Viewport.y : 0.f;
}

Vec3 Camera::Position() const {
    return GetNode() ? GetNode()->WorldPosition() : Vec3{};
}

Vec2 Camera::WorldToScreen(Vec3 world) const {
    float ppu = PixelsPerUnit();
    Vec3 eye = Position();
    // At 1280x720, 72 pixels per unit and the eye at the origin, world (1, 1) lands on pixel (712,
    // 288).
    return {m_Viewport.x * 0.5f + (world.x - eye.x) * ppu,
            m_Viewport.y * 0.5f - (world.y - eye.y) * ppu};
}

Vec3 Camera::ScreenToWorld(Vec2 screen) const {
    float ppu = PixelsPerUnit();
    if (ppu <= 0.f) {
        return Position();
    }
    Vec3 eye = Position();
    return {eye.x + (screen.x - m_Viewport.x * 0.5f) / ppu,
            eye.y - (screen.y - m_Viewport.y * 0.5f) / ppu, 0.f};
}

float Camera::PixelsToWorld(float pixels) const {
    float ppu = PixelsPerUnit();
    return ppu > 0.f ? pixels / ppu : 0.f;
}

}  // namespace fw
