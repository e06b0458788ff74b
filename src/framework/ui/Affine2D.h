#pragma once

#include <cmath>
#include <optional>

#include "framework/core/Vector.h"

namespace fw {

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty. The UI composes one per node from
// its parent's (translation to the pivot, rotation, scale) to place rectangles on the canvas and
// on the screen, and inverts it to turn a touch into a point of an element.
struct Affine2D {
    float a = 1.f;
    float b = 0.f;
    float c = 0.f;
    float d = 1.f;
    float tx = 0.f;
    float ty = 0.f;

    static Affine2D Identity() { return {}; }
    static Affine2D Translate(Vec2 t) { return {1.f, 0.f, 0.f, 1.f, t.x, t.y}; }
    static Affine2D Scale(Vec2 s) { return {s.x, 0.f, 0.f, s.y, 0.f, 0.f}; }
    // Counter-clockwise in a y-up space.
    static Affine2D Rotate(float degrees) {
        if (degrees == 0.f) {
            return {};
        }
        const float r = degrees * 3.14159265358979f / 180.f;
        const float cs = std::cos(r);
        const float sn = std::sin(r);
        return {cs, sn, -sn, cs, 0.f, 0.f};
    }

    // The map that applies o first, then this.
    Affine2D operator*(const Affine2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A direction or length: the linear part only.
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    // How much the map enlarges lengths on average (the square root of the area factor).
    float UniformScale() const { return std::sqrt(std::fabs(Determinant())); }
    // Nothing when the map squashes the plane (a zero scale).
    std::optional<Affine2D> Inverse() const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) {
            return std::nullopt;
        }
        const float ia = d / det;
        const float ib = -b / det;
        const float ic = -c / det;
        const float id = a / det;
        return Affine2D{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace fw
