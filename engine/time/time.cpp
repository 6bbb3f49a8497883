#include "engine/time/time.h"

#include <algorithm>
#include <cmath>

#include "engine/routine/duration.h"

namespace engine {

float Time::deltaTime() const {
    return inFixedStep_ ? FIXED_DELTA_TIME : toSeconds(deltaNs_);
}

float Time::time() const {
    return inFixedStep_ ? fixedTime() : toSeconds(gameNs_);
}

void Time::setTimeScale(float scale) {
    timeScale_ = std::isfinite(scale) && scale > 0.0f ? scale : 0.0f;
}

std::int64_t Time::beginFrame(float realSeconds, std::int64_t maxScaledNs) {
    ++frameCount_;
    unscaledDeltaNs_ = durationNs(realSeconds);
    realNs_ += unscaledDeltaNs_;
    // Scaled in double, then rounded once: the frame's game time is exact in nanoseconds.
    deltaNs_ = std::min(scaledDurationNs(realSeconds, timeScale_), maxScaledNs);
    gameNs_ += deltaNs_;
    return deltaNs_;
}

void Time::beginFixedStep() {
    ++fixedSteps_;
    inFixedStep_ = true;
}

}  // namespace engine
