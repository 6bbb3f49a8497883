/*
 * Turns real time into one ordered frame. Both entry points run the BeginFrame hooks, advance Time
 * and hand the capped scaled time it returns to runSteps. That pays it out in whole physics steps,
 * then runs updates, routines, rendering hooks and destruction. Time too short for a step stays in
 * accumulatorNs_ for later frames.
 */
#include "engine/time/frame_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/routine/routine_scheduler.h"
#include "engine/time/time.h"

namespace engine {

FrameLoop::FrameLoop(Time& time, RoutineScheduler& routines, FrameStages& stages)
    : time_(time), routines_(routines), stages_(stages) {}

void FrameLoop::runFrame(float realDt) {
    const float dt = std::isfinite(realDt) && realDt > 0.0f ? realDt : 0.0f;
    runHooks(FrameHook::BeginFrame);
    runSteps(time_.beginFrame(dt, maxSteps_ * Time::FIXED_STEP_NS));
}

void FrameLoop::runFrameNs(std::int64_t realNs) {
    runHooks(FrameHook::BeginFrame);
    runSteps(time_.beginFrameNs(realNs, maxSteps_ * Time::FIXED_STEP_NS));
}

void FrameLoop::runSteps(std::int64_t scaledNs) {
    accumulatorNs_ += scaledNs;
    // Set before the physics steps, so a wait begun inside one is measured from this frame's
    // clock.
    routines_.setClock(time_.gameNs(), time_.realNs(), time_.frameCount());

    stepsLastFrame_ = 0;
    // With 10 ms steps, 25 ms owed runs two steps and carries 5 ms over.
    while (accumulatorNs_ >= Time::FIXED_STEP_NS) {
        accumulatorNs_ -= Time::FIXED_STEP_NS;
        ++stepsLastFrame_;
        time_.beginFixedStep();
        stages_.runFixedUpdate();
        runHooks(FrameHook::PhysicsStep);
        time_.endFixedStep();
    }

    runHooks(FrameHook::BeforeUpdate);
    stages_.runUpdate();
    routines_.resumeFrame();
    stages_.runLateUpdate();
    runHooks(FrameHook::Render);
    routines_.resumeEndOfFrame();
    stages_.flushDestroyed();
    runHooks(FrameHook::EndOfFrame);
}

FrameLoop::HookId FrameLoop::addHook(FrameHook at, std::function<void()> fn) {
    hooks_.push_back({nextId_, at, std::move(fn)});
    return nextId_++;
}

void FrameLoop::removeHook(HookId id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void FrameLoop::setMaxStepsPerFrame(int steps) {
    maxSteps_ = std::max(1, steps);
}

// The size is read again on each pass, so a hook added for this point by a running hook is still
// called in the same run.
void FrameLoop::runHooks(FrameHook at) {
    // By index and by copy: a hook may add or remove hooks.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].at != at)
            continue;
        std::function<void()> fn = hooks_[i].fn;
        fn();
    }
}

}  // namespace engine
