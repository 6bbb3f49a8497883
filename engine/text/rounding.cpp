#include "engine/text/rounding.h"

#include <climits>
#include <cmath>

namespace engine {
namespace {

// A whole float in [-2^31, 2^31) converts exactly; the others saturate.
int saturatingInt(float whole) {
    if (std::isnan(whole)) {
        return 0;
    }
    if (whole >= 2147483648.0f) {
        return INT_MAX;
    }
    if (whole < -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(whole);
}

}  // namespace

float roundHalfEvenf(float value) {
    if (!std::isfinite(value)) {
        return value;
    }
    // Taking the whole part off is exact, so the tie test sees the float's exact fraction.
    const float whole = std::trunc(value);
    const float fraction = std::fabs(value - whole);
    const float away = whole + std::copysign(1.0f, value);
    if (fraction < 0.5f) {
        return whole;
    }
    if (fraction > 0.5f) {
        return away;
    }
    return std::fmod(whole, 2.0f) == 0.0f ? whole : away;
}

int roundHalfEven(float value) {
    return saturatingInt(roundHalfEvenf(value));
}

int truncate(float value) {
    return saturatingInt(std::trunc(value));
}

}  // namespace engine
