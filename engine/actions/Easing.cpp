/*
 * Maps linear progress to eased progress with stateless functions. The ends are returned as
 * constants, so rounding in the formulas cannot shift a start or end value.
 */
#include "engine/actions/Easing.h"

#include <cmath>

namespace engine::easing {

namespace {
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

float sineIn(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN included
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(1.0 - std::cos(t * kHalfPi));
}

float sineOut(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN included
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(std::sin(t * kHalfPi));
}

float sineInOut(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN included
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(0.5 * (1.0 - std::cos(t * kPi)));
}

float bounceOut(float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN included
    if (t >= 1.0f) return 1.0f;
    constexpr float kSpan = 2.75f;
    constexpr float kStiffness = 7.5625f;  // kSpan squared: the first arc reaches 1 at 1/kSpan
    if (t < 1.0f / kSpan) return kStiffness * t * t;
    if (t < 2.0f / kSpan) {
        // Recentres t on the lowest point of this arc: t = 0.5 becomes about -0.045, giving 0.0156
        // + 0.75 = 0.766.
        t -= 1.5f / kSpan;
        return kStiffness * t * t + 0.75f;
    }
    if (t < 2.5f / kSpan) {
        t -= 2.25f / kSpan;
        return kStiffness * t * t + 0.9375f;
    }
    // At t = 1 the offset is 0.125 / 2.75, which squared and scaled gives 0.015625, so this arc
    // meets 1 without a jump.
    t -= 2.625f / kSpan;
    return kStiffness * t * t + 0.984375f;
}

}  // namespace engine::easing
