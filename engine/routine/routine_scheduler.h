#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.h"

namespace engine {

/// Identifies one started routine; default = none. Stale once the routine ends or is stopped.
struct RoutineHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0 = null
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// Runs started routines. The frame loop tells it the clock (setClock) and calls resumeFrame()
/// once per frame after the updates and resumeEndOfFrame() after rendering; routines never
/// resume inside a physics step. A routine that waited never resumes in the same frame it began
/// to wait (apart from endOfFrame), so a loop of waits cannot spin within one frame.
class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    /// Destroys every routine frame still held.
    ~RoutineScheduler();

    /// Starts `r` and runs its first step at once, up to its first wait. Returns a null handle
    /// when the routine ended within that step (or `r` holds no coroutine). An exception thrown
    /// by the first step propagates to the caller after the routine is discarded.
    RoutineHandle start(Routine r, std::string name = {});
    /// Registers `r` without running it yet (so its owner can record the handle before the
    /// first step runs); runFirstStep then runs that step. Null for an empty `r`.
    RoutineHandle add(Routine r, std::string name = {});
    /// Runs the first step of a routine made by add(); returns whether it is still running.
    bool runFirstStep(RoutineHandle h);
    /// Stops the routine (destroying its frame and every nested frame). A routine that stops
    /// itself finishes its current step and is destroyed at its next wait. Stale handle: no-op.
    void stop(RoutineHandle h);
    /// Stops every routine.
    void stopAll();
    /// True while the routine has neither ended nor been stopped.
    bool running(RoutineHandle h) const;
    /// The name the routine was started under ("" if none or stale).
    std::string_view name(RoutineHandle h) const;
    /// Number of routines started and not yet ended or stopped.
    std::size_t count() const { return live_; }

    /// Sets the clock routines measure their waits against: game (scaled) and real time since
    /// start-up in integer nanoseconds, and the frame number. Wait durations are counted with
    /// durationNs (a float read as the decimal it was written as).
    void setClock(std::int64_t gameNs, std::int64_t realNs, std::int64_t frame);
    std::int64_t gameNs() const { return gameNs_; }
    std::int64_t realNs() const { return realNs_; }
    std::int64_t frame() const { return frame_; }

    /// The frame's routine stage: resumes every routine whose wait is over.
    void resumeFrame();
    /// The end-of-frame stage: resumes routines waiting for the end of this frame.
    void resumeEndOfFrame();

  private:
    friend void detail::beginWait(const detail::RoutineLink&, std::coroutine_handle<>,
                                  detail::WaitKind, float, std::function<bool()>);
    friend struct Routine::promise_type::FinalAwaiter;
    friend struct detail::NestedAwaiter;

    struct Slot {
        Routine::Handle root;
        std::coroutine_handle<> leaf;  // the innermost frame, resumed when the wait is over
        std::int64_t target = 0;       // GameTime/RealTime: the clock value to reach
        std::int64_t waitFrame = 0;    // frame in which the wait began
        // Held apart so a predicate that starts routines (growing slots_) is not moved mid-call.
        std::unique_ptr<std::function<bool()>> pred;
        std::string name;
        std::uint32_t generation = 1;
        std::uint32_t nextFree = 0;
        detail::WaitKind kind = detail::WaitKind::None;
        bool live = false;
        bool running = false;
        bool started = false;
        bool stopRequested = false;
    };

    bool due(const Slot& s, bool endOfFrameStage) const;
    bool untilMet(std::uint32_t index);
    void resumeSlot(std::uint32_t index);
    void release(std::uint32_t index);

    std::vector<Slot> slots_;
    std::uint32_t freeHead_ = 0;  // 1-based index of the first free slot, 0 = none
    std::size_t live_ = 0;
    std::int64_t gameNs_ = 0;
    std::int64_t realNs_ = 0;
    std::int64_t frame_ = 0;
    std::int64_t endOfFrameStage_ = -1;  // frame whose end-of-frame stage last began
};

}  // namespace engine
