/*
 * Turns the easing names written in layouts into curve values and writes a debug line when a form
 * opens. The two jobs share no state; a form parses the name while it is configured and calls Open
 * later.
 */
#include "game/ui/SimpleTweenAnimation.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "game/platform/GMDebug.h"

namespace tavrik {

void SimpleTweenAnimation::Open(fw::Node*) {
    GMDebug::Log("Open In SimpleTweenAnimation", "FFCC00");
}

// Compares the name with the table entries in order and returns the curve of the first equal one.
// The match is exact, case included: "OutBack" gives E::OutBack, while "outback" or an empty name
// reaches the throw.
fw::Ease SimpleTweenAnimation::EaseFromName(std::string_view name) {
    using E = fw::Ease;
    // Static, so the table is set up once; a new curve needs a row here before layouts can name
    // it.
    static const std::pair<const char*, E> kNames[] = {
        {"Linear", E::Linear},          {"InSine", E::InSine},
        {"OutSine", E::OutSine},        {"InOutSine", E::InOutSine},
        {"InQuad", E::InQuad},          {"OutQuad", E::OutQuad},
        {"InOutQuad", E::InOutQuad},    {"InCubic", E::InCubic},
        {"OutCubic", E::OutCubic},      {"InOutCubic", E::InOutCubic},
        {"InQuart", E::InQuart},        {"OutQuart", E::OutQuart},
        {"InOutQuart", E::InOutQuart},  {"InQuint", E::InQuint},
        {"OutQuint", E::OutQuint},      {"InOutQuint", E::InOutQuint},
        {"InExpo", E::InExpo},          {"OutExpo", E::OutExpo},
        {"InOutExpo", E::InOutExpo},    {"InCirc", E::InCirc},
        {"OutCirc", E::OutCirc},        {"InOutCirc", E::InOutCirc},
        {"InBack", E::InBack},          {"OutBack", E::OutBack},
        {"InOutBack", E::InOutBack},    {"InElastic", E::InElastic},
        {"OutElastic", E::OutElastic},  {"InOutElastic", E::InOutElastic},
        {"InBounce", E::InBounce},      {"OutBounce", E::OutBounce},
        {"InOutBounce", E::InOutBounce}};
    for (const auto& [n, e] : kNames) {
        if (name == n) {
            return e;
        }
    }
    throw std::invalid_argument("unknown easing curve '" + std::string(name) + "'");
}

}  // namespace tavrik
