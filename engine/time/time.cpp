/*
 * Keeps the real and game clocks as integer nanosecond sums, converted to float seconds only when
 * read. Both ways to begin a frame count it and end in advance, which moves the clocks. While
 * inFixedStep_ is set, deltaTime and time answer with the fixed-step values instead.
 */
#include "engine/time/time.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/routine/duration.h"

namespace engine {

float Time::deltaTime() const {
    return inFixedStep_ ? FIXED_DELTA_TIME : toSeconds(deltaNs_);
}

float Time::time() const {
    return inFixedStep_ ? fixedTime() : toSeconds(gameNs_);
}

void Time::setTimeScale(float scale) {
    // NaN, infinite and negative scales become 0, which stops game time while real time runs on.
    timeScale_ = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

std::int64_t Time::beginFrame(float realSeconds, std::int64_t maxScaledNs) {
    ++frameCount_;
    // Both conversions are pure: equal inputs (compared bit for bit) give the last results.
    const bool sameSeconds =
        std::bit_cast<std::uint32_t>(realSeconds) == std::bit_cast<std::uint32_t>(lastRealSeconds_);
    if (!sameSeconds) {
        lastRealNs_ = durationNs(realSeconds);
    }
    if (!sameSeconds ||
        std::bit_cast<std::uint32_t>(timeScale_) != std::bit_cast<std::uint32_t>(lastScale_)) {
        // Scaled in double, then rounded once: the frame's game time is exact in nanoseconds.
        lastScaledNs_ = scaledDurationNs(realSeconds, timeScale_);
    }
    lastRealSeconds_ = realSeconds;
    lastScale_ = timeScale_;
    return advance(lastRealNs_, lastScaledNs_, maxScaledNs);
}

std::int64_t Time::beginFrameNs(std::int64_t realNs, std::int64_t maxScaledNs) {
    ++frameCount_;
    const std::int64_t real = std::max<std::int64_t>(realNs, 0);
    // At scale 1 the integer passes through without a trip through double.
    const std::int64_t scaled =
        timeScale_ == 1.0f
            ? real
            : std::llround(static_cast<double>(real) * static_cast<double>(timeScale_));
    return advance(real, scaled, maxScaledNs);
}

std::int64_t Time::advance(std::int64_t realNs, std::int64_t scaledNs, std::int64_t maxScaledNs) {
    unscaledDeltaNs_ = realNs;
    realNs_ += unscaledDeltaNs_;
    // Only game time is capped: a 250 ms frame at scale 1 with a 100 ms cap adds 250 ms to realNs_
    // but 100 ms to gameNs_.
    deltaNs_ = std::min(scaledNs, maxScaledNs);
    gameNs_ += deltaNs_;
    return deltaNs_;
}

void Time::beginFixedStep() {
    ++fixedSteps_;
    inFixedStep_ = true;
}

}  // namespace engine
