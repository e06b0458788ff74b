/*
 * Evaluates easing curves directly, with no node or tween manager involved. One test sweeps a
 * hand-kept list of curves for exact endpoints and clamping, another compares chosen midpoints
 * with values worked out from the formulas, and the last checks the default curve and the optional
 * overshoot argument of the Back family.
 */
#include <gtest/gtest.h>

#include "framework/tween/Ease.h"

namespace {

using fw::Ease;

// A curve added to the enum must be added here too, or the endpoint test does not cover it.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,     Ease::OutSine,      Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,   Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic,   Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (Ease e : kAll) {
        SCOPED_TRACE(static_cast<int>(e));
        // Equality is exact on purpose. The usual exponential formula gives 2^-10, about 0.001, at
        // progress 0, so such a curve has to treat its ends specially to pass.
        EXPECT_EQ(fw::EvaluateEase(e, 0.f), 0.f);
        EXPECT_EQ(fw::EvaluateEase(e, 1.f), 1.f);
        // Out of range progress is clamped, never extrapolated.
        EXPECT_EQ(fw::EvaluateEase(e, -0.5f), 0.f);
        EXPECT_EQ(fw::EvaluateEase(e, 1.5f), 1.f);
    }
}

TEST(Ease, MidValuesFollowTheCurves) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked by hand: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and at 0.75 it is 1 - 2 * 0.25^2 =
    // 0.875. The Back rows dip below 0 or pass 1, so clamping applies to progress and not to the
    // result.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},          {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.25f, 0.146447f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},       {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::OutBounce, 0.9f, 0.988125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(fw::EvaluateEase(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(Ease, DefaultIsOutQuadAndOvershootShapesBack) {
    EXPECT_EQ(fw::kDefaultEase, Ease::OutQuad);
    // No overshoot: OutBack becomes a plain cubic out that never passes 1.
    EXPECT_NEAR(fw::EvaluateEase(Ease::OutBack, 0.5f, 0.f), 0.875f, 1e-6f);
    // With s as overshoot, OutBack is 1 + (s + 1)(t - 1)^3 + s(t - 1)^2. At t = 0.7 an overshoot
    // of 3 gives 1.162, against about 1.08 for the default.
    EXPECT_GT(fw::EvaluateEase(Ease::OutBack, 0.7f, 3.f), fw::EvaluateEase(Ease::OutBack, 0.7f));
}

}  // namespace
