#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Time;
class RoutineScheduler;

/// The object stages a frame drives; the Scene implements them.
class FrameStages {
  public:
    virtual ~FrameStages() = default;
    /// One physics step's components: pending starts, then every active enabled fixedUpdate.
    virtual void runFixedUpdate() = 0;
    /// Pending starts, then every active enabled update.
    virtual void runUpdate() = 0;
    /// Every active enabled lateUpdate.
    virtual void runLateUpdate() = 0;
    /// Destroys requested during the frame take effect.
    virtual void flushDestroyed() = 0;
};

/// Points in the frame where the app's services plug in.
enum class FrameHook : std::uint8_t {
    BeginFrame,    ///< before the physics steps (input polling, automation)
    PhysicsStep,   ///< in every physics step, after the fixedUpdates: world step + its callbacks
    BeforeUpdate,  ///< after the physics steps, before update (UI pointer events)
    Render,        ///< after lateUpdate
    EndOfFrame,    ///< after destroys took effect (the preference store commits here)
};

/// Runs one frame, in this order:
///   1. BeginFrame hooks; the clocks advance by the frame's time (scaled time capped, below);
///   2. as many physics steps as the scaled time owes (an integer-nanosecond accumulator, so
///      nothing drifts): each runs every fixedUpdate, then the PhysicsStep hooks;
///   3. BeforeUpdate hooks, update, routines resume, lateUpdate;
///   4. Render hooks, end-of-frame routines, destroys take effect, EndOfFrame hooks.
/// The spiral of death is cut by capping a frame's scaled time at maxStepsPerFrame() steps
/// (default 10 = 0.1 s): a longer frame advances game time, routines and physics alike by the cap
/// only, so they stay in step while the world runs slower than the wall clock.
class FrameLoop {
  public:
    static constexpr int MAX_STEPS_PER_FRAME = 10;
    using HookId = std::uint32_t;

    FrameLoop(Time& time, RoutineScheduler& routines, FrameStages& stages);

    /// Runs one frame of `realDt` real seconds (a negative or non-finite dt counts as 0).
    void runFrame(float realDt);
    /// Runs one frame of `realNs` real nanoseconds (a recorded frame played again; a negative
    /// time counts as 0).
    void runFrameNs(std::int64_t realNs);
    /// Scaled nanoseconds owed to physics steps not yet run (always under one step between
    /// frames).
    std::int64_t accumulatorNs() const { return accumulatorNs_; }
    /// Physics steps the last frame ran.
    int stepsLastFrame() const { return stepsLastFrame_; }

    /// Adds a hook (called in the order added within its point); returns an id for removeHook.
    HookId addHook(FrameHook at, std::function<void()> fn);
    void removeHook(HookId id);

    int maxStepsPerFrame() const { return maxSteps_; }
    /// At least 1.
    void setMaxStepsPerFrame(int steps);

  private:
    struct Hook {
        HookId id;
        FrameHook at;
        std::function<void()> fn;
    };
    void runHooks(FrameHook at);
    /// The frame after its clocks advanced by `scaledNs`.
    void runSteps(std::int64_t scaledNs);

    Time& time_;
    RoutineScheduler& routines_;
    FrameStages& stages_;
    std::vector<Hook> hooks_;
    HookId nextId_ = 1;
    std::int64_t accumulatorNs_ = 0;
    int maxSteps_ = MAX_STEPS_PER_FRAME;
    int stepsLastFrame_ = 0;
};

}  // namespace engine
