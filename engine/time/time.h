#pragma once

#include <cstdint>
#include <limits>

namespace engine {

/// The game's clocks. Game time is scaled by the time scale; real time is not. The frame loop
/// advances it; components read it (Scene::time()). Durations are kept as integer nanoseconds
/// so that physics steps and timed waits count exactly and never drift; a frame time and the time
/// scale are read as the decimals they were written as (engine/routine/duration.h).
class Time {
  public:
    /// The fixed physics step, in seconds.
    static constexpr float FIXED_DELTA_TIME = 0.01f;
    static constexpr std::int64_t FIXED_STEP_NS = 10'000'000;

    /// Scaled duration of the last frame in seconds; FIXED_DELTA_TIME inside a physics step.
    float deltaTime() const;
    /// Real duration of the last frame in seconds.
    float unscaledDeltaTime() const { return toSeconds(unscaledDeltaNs_); }
    /// Scaled game seconds since the scene started; inside a physics step, the time of that step.
    float time() const;
    /// Scaled game seconds since the scene started (the same clock as time() between steps).
    float timeSinceSceneStart() const { return toSeconds(gameNs_); }
    /// Real seconds since start-up.
    float realtime() const { return toSeconds(realNs_); }
    /// Seconds of one physics step: exactly 0.01.
    float fixedDeltaTime() const { return FIXED_DELTA_TIME; }
    /// Game time of the physics steps run so far, in seconds (steps × 0.01).
    float fixedTime() const { return toSeconds(fixedSteps_ * FIXED_STEP_NS); }
    /// The global time scale (1 = live); game time advances by real time × scale.
    float timeScale() const { return timeScale_; }
    /// Sets the time scale; a negative or non-finite scale is taken as 0.
    void setTimeScale(float scale);
    /// Frames begun since start-up (the first frame is 1).
    std::int64_t frameCount() const { return frameCount_; }
    /// Physics steps run since start-up.
    std::int64_t fixedStepCount() const { return fixedSteps_; }
    /// True while a physics step runs.
    bool inFixedStep() const { return inFixedStep_; }

    std::int64_t gameNs() const { return gameNs_; }
    std::int64_t realNs() const { return realNs_; }
    std::int64_t deltaNs() const { return deltaNs_; }

    /// Frame loop: starts a frame of `realSeconds` real time whose scaled share is at most
    /// `maxScaledNs`; returns the scaled nanoseconds the frame adds to game time.
    std::int64_t beginFrame(float realSeconds, std::int64_t maxScaledNs);
    /// The same for a frame given in whole nanoseconds (a recorded frame played again).
    std::int64_t beginFrameNs(std::int64_t realNs, std::int64_t maxScaledNs);
    /// Frame loop: brackets one physics step.
    void beginFixedStep();
    void endFixedStep() { inFixedStep_ = false; }

    static float toSeconds(std::int64_t ns) {
        return static_cast<float>(static_cast<double>(ns) * 1e-9);
    }

  private:
    /// Adds one frame's real and scaled time (the scaled share capped).
    std::int64_t advance(std::int64_t realNs, std::int64_t scaledNs, std::int64_t maxScaledNs);

    float timeScale_ = 1.0f;
    std::int64_t frameCount_ = 0;
    std::int64_t fixedSteps_ = 0;
    std::int64_t gameNs_ = 0;
    std::int64_t realNs_ = 0;
    std::int64_t deltaNs_ = 0;
    std::int64_t unscaledDeltaNs_ = 0;
    // The last frame's conversions: a steady frame time (and scale) is converted once, not
    // through its decimal text every frame. NaN: nothing converted yet.
    float lastRealSeconds_ = std::numeric_limits<float>::quiet_NaN();
    float lastScale_ = std::numeric_limits<float>::quiet_NaN();
    std::int64_t lastRealNs_ = 0;
    std::int64_t lastScaledNs_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
