/*
 * Converts float seconds to whole nanoseconds through their shortest decimal form, so that both
 * functions round only once, at the end.
 */
#include "engine/routine/duration.h"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

constexpr double MAX_SECONDS = 1.0e9;

// The shortest decimal that reads back as `f`, as a double.
double decimalOf(float f) {
    char buf[32];
    const auto out = std::to_chars(buf, buf + sizeof buf, f);
    double d = static_cast<double>(f);
    std::from_chars(buf, out.ptr, d);
    return d;
}

std::int64_t toNs(double seconds) {
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0.0))
        return 0;
    // The cap keeps the result at 1e18, within the int64 range.
    if (seconds > MAX_SECONDS)
        seconds = MAX_SECONDS;
    return std::llround(seconds * 1e9);
}

}  // namespace

std::int64_t durationNs(float seconds) {
    return std::isfinite(seconds) ? toNs(decimalOf(seconds))
                                  : (seconds > 0.0f ? toNs(MAX_SECONDS) : 0);
}

std::int64_t scaledDurationNs(float seconds, float scale) {
    // Unlike durationNs(), infinity gives 0 here.
    if (!std::isfinite(seconds) || !std::isfinite(scale))
        return 0;
    return toNs(decimalOf(seconds) * decimalOf(scale));
}

}  // namespace engine
