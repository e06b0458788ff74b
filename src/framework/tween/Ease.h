#pragma once

namespace fw {

// Easing curves (Robert Penner's set). Each maps progress t in [0, 1] to eased progress, with
// exactly 0 at t = 0 and exactly 1 at t = 1 so a tween always lands on its end value; Back and
// Elastic overshoot in between.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The curve a tween uses unless told otherwise, as in the common tween libraries.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// How far Back curves overshoot (10 % of the change with the classic 1.70158).
inline constexpr float kDefaultOvershoot = 1.70158f;

// Eased progress for t (clamped to [0, 1]). overshoot only affects the Back curves.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot);

}  // namespace fw
