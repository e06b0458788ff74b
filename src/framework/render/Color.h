#pragma once

#include <SDL_pixels.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace fw {

// A colour with components 0..1, so fades and tweens keep full precision; converted to 8-bit
// channels only when it reaches SDL.
struct Color {
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    // From 8-bit channels (0..255).
    static constexpr Color Rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // From "#RRGGBB" or "#RRGGBBAA" (the '#' is optional). Throws std::invalid_argument naming
    // the text when it is not one of these forms.
    static Color FromHex(std::string_view hex);

    static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // Component-wise product (tinting a colour by another).
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static constexpr Color Lerp(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
    }

    static std::uint8_t ToByte(float v) {
        return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
    }
    SDL_Color ToSdl() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }
};

}  // namespace fw
