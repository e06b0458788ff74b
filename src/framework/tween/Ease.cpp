/*
 * Turns linear progress t into eased progress for one chosen curve. EvaluateEase first settles t
 * at or beyond either end, so the formulas in its switch only see values strictly between 0 and 1.
 * Power curves go through In, Out and InOut with an exponent, and bounce curves are built from
 * OutBounce. Nothing is stored between calls, so the result depends on the arguments alone.
 */
#include "framework/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace fw {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness that meet at height 1. Each later arc is shifted to its own
// low point and lifted, so the dips get shallower: 0.75, 0.9375, 0.984375. For t = 0.5 the second
// arc applies: t becomes about -0.0455 and the result about 0.766.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.f / d1) {
        return n1 * t * t;
    }
    if (t < 2.f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

float Pow(float base, int n) {
    float r = 1.f;
    for (int i = 0; i < n; ++i) {
        r *= base;
    }
    return r;
}

float In(int n, float t) {
    return Pow(t, n);
}
float Out(int n, float t) {
    return 1.f - Pow(1.f - t, n);
}
// Both halves give 0.5 at t = 0.5, so the curve has no jump there. With n = 3, t = 0.25 gives 4 *
// 0.015625 = 0.0625 and t = 0.75 gives 1 - 0.125 / 2 = 0.9375.
float InOut(int n, float t) {
    return t < 0.5f ? Pow(2.f, n - 1) * Pow(t, n) : 1.f - Pow(-2.f * t + 2.f, n) / 2.f;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot) {
    // The end points are exact for every curve: a finished tween sits on its target.
    if (!(t > 0.f)) {
        // The negated comparison sends NaN here as well, so it never reaches the formulas.
        return 0.f;
    }
    if (t >= 1.f) {
        return 1.f;
    }
    const float c1 = overshoot;
    const float c2 = overshoot * 1.525f;
    const float c3 = overshoot + 1.f;
    constexpr float c4 = 2.f * kPi / 3.f;
    constexpr float c5 = 2.f * kPi / 4.5f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return In(2, t);
        case Ease::OutQuad:
            return Out(2, t);
        case Ease::InOutQuad:
            return InOut(2, t);
        case Ease::InCubic:
            return In(3, t);
        case Ease::OutCubic:
            return Out(3, t);
        case Ease::InOutCubic:
            return InOut(3, t);
        case Ease::InQuart:
            return In(4, t);
        case Ease::OutQuart:
            return Out(4, t);
        case Ease::InOutQuart:
            return InOut(4, t);
        case Ease::InQuint:
            return In(5, t);
        case Ease::OutQuint:
            return Out(5, t);
        case Ease::InOutQuint:
            return InOut(5, t);
        case Ease::InExpo:
            // Tends to 2^-10, about 0.001, as t nears 0, so the exact start comes from the early
            // return above.
            return std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo:
            return 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f
                            : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc:
            return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                            : (std::sqrt(1.f - Pow(-2.f * t + 2.f, 2)) + 1.f) / 2.f;
        case Ease::InBack:
            // Negative while t < c1 / c3, which is the pull back before the move. With overshoot
            // 1.70158, t = 0.5 gives about -0.088.
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1.f + c3 * Pow(t - 1.f, 3) + c1 * Pow(t - 1.f, 2);
        case Ease::InOutBack:
            return t < 0.5f
                       ? (Pow(2.f * t, 2) * ((c2 + 1.f) * 2.f * t - c2)) / 2.f
                       : (Pow(2.f * t - 2.f, 2) * ((c2 + 1.f) * (t * 2.f - 2.f) + c2) + 2.f) / 2.f;
        case Ease::InElastic:
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * c4) + 1.f;
        case Ease::InOutElastic:
            return t < 0.5f
                       ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * c5)) /
                             2.f
                       : (std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * c5)) /
                                 2.f +
                             1.f;
        case Ease::InBounce:
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f
                            : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value outside the enumerators, which then behaves as Linear.
    return t;
}

}  // namespace fw
