/*
 * Runs coroutines from a table of slots, each holding one chain of nested routines: the root frame
 * it owns and the leaf to resume next. A routine that waits records its condition in its slot
 * through beginWait(); the two stage functions test those conditions against the clock and resume
 * what is due. The clock must be set before the stages run, since waits compare frame numbers.
 * Resumed code may start or stop routines and so reallocate the table, which is why slots are
 * looked up again by index after foreign code has run.
 */
#include "engine/routine/routine_scheduler.h"

#include <utility>

#include "engine/routine/duration.h"

namespace engine {

namespace detail {

void beginWait(const RoutineLink& link, std::coroutine_handle<> leaf, WaitKind kind, float seconds,
               std::function<bool()> pred) {
    RoutineScheduler* sched = link.scheduler;
    if (sched == nullptr)
        std::terminate();  // a wait outside any started routine
    RoutineScheduler::Slot& s = sched->slots_[link.slot];
    s.leaf = leaf;
    s.kind = kind;
    // due() and untilMet() compare this with the current frame, so that a wait cannot end in the
    // frame it began.
    s.waitFrame = sched->frame_;
    if (kind == WaitKind::Until)
        s.pred = std::make_unique<std::function<bool()>>(std::move(pred));
    // Negative and NaN durations count as 0: the wait ends at the next frame.
    if (kind == WaitKind::GameTime)
        s.target = sched->gameNs_ + durationNs(seconds);
    if (kind == WaitKind::RealTime)
        s.target = sched->realNs_ + durationNs(seconds);
    // Waiting for the end of frame once this frame's stage has begun means the next frame's.
    if (kind == WaitKind::EndOfFrame && sched->endOfFrameStage_ == sched->frame_)
        ++s.waitFrame;
}

std::coroutine_handle<> NestedAwaiter::await_suspend(Routine::Handle parent) noexcept {
    Routine::promise_type& p = child.promise();
    // The child shares its parent's slot, so a wait at any depth is recorded in the one place the
    // scheduler looks.
    p.link = parent.promise().link;
    p.continuation = parent;
    if (RoutineScheduler* sched = p.link.scheduler) {
        RoutineScheduler::Slot& s = sched->slots_[p.link.slot];
        s.leaf = child;
        s.kind = WaitKind::None;
    }
    return child;  // run the nested routine at once
}

}  // namespace detail

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    // With nothing to continue, control returns to resumeSlot(), which then releases the slot.
    if (!p.continuation)
        return std::noop_coroutine();  // a root: the scheduler sees done()
    if (RoutineScheduler* sched = p.link.scheduler) {
        RoutineScheduler::Slot& s = sched->slots_[p.link.slot];
        // The parent becomes the leaf again and runs at once; if the child failed, the parent's
        // await rethrows the exception.
        s.leaf = p.continuation;
        s.kind = detail::WaitKind::None;
    }
    return p.continuation;
}

RoutineScheduler::~RoutineScheduler() {
    stopAll();
}

RoutineHandle RoutineScheduler::start(Routine r, std::string name) {
    const RoutineHandle h = add(std::move(r), std::move(name));
    return runFirstStep(h) ? h : RoutineHandle{};
}

bool RoutineScheduler::runFirstStep(RoutineHandle h) {
    // A routine already started is not resumed here, as that would cut short the wait it is in.
    if (!running(h) || slots_[h.slot].started)
        return running(h);
    resumeSlot(h.slot);
    return running(h);
}

RoutineHandle RoutineScheduler::add(Routine r, std::string name) {
    // From here on the slot owns the frame, and release() destroys it.
    Routine::Handle root = r.release();
    if (!root || root.done()) {
        if (root)
            root.destroy();
        return {};
    }
    std::uint32_t index;
    // freeHead_ is the index plus one: 3 means slot 2 is free, and 0 means the table has to grow.
    if (freeHead_ != 0) {
        index = freeHead_ - 1;
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.root = root;
    s.leaf = root;
    s.name = std::move(name);
    // A routine added but not yet started has no wait, so the frame stages pass over it until
    // runFirstStep().
    s.kind = detail::WaitKind::None;
    s.live = true;
    s.running = false;
    s.started = false;
    s.stopRequested = false;
    ++live_;
    // The link holds an index, as a pointer to the slot would dangle when slots_ grows.
    root.promise().link = {this, index};
    return RoutineHandle{index, s.generation};
}

void RoutineScheduler::stop(RoutineHandle h) {
    if (!running(h))
        return;
    Slot& s = slots_[h.slot];
    // A frame cannot be destroyed while its own code is executing, so resumeSlot() does it
    // afterwards.
    if (s.running) {
        s.stopRequested = true;  // destroyed once its current step reaches a wait
        return;
    }
    release(h.slot);
}

void RoutineScheduler::stopAll() {
    // The size is read again on each turn, because destructors run by release() may add slots.
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].live)
            continue;
        if (slots_[i].running)
            slots_[i].stopRequested = true;
        else
            release(i);
    }
}

bool RoutineScheduler::running(RoutineHandle h) const {
    if (h.generation == 0 || h.slot >= slots_.size())
        return false;
    const Slot& s = slots_[h.slot];
    // A routine asked to stop counts as stopped at once, even while its last step is still
    // running.
    return s.live && !s.stopRequested && s.generation == h.generation;
}

// The view points into the slot's string, so copy it if it must outlive the routine.
std::string_view RoutineScheduler::name(RoutineHandle h) const {
    return running(h) ? std::string_view(slots_[h.slot].name) : std::string_view();
}

void RoutineScheduler::setClock(std::int64_t gameNs, std::int64_t realNs, std::int64_t frame) {
    gameNs_ = gameNs;
    realNs_ = realNs;
    frame_ = frame;
}

bool RoutineScheduler::due(const Slot& s, bool endOfFrameStage) const {
    using detail::WaitKind;
    if (endOfFrameStage)
        return s.kind == WaitKind::EndOfFrame && s.waitFrame <= frame_;
    if (s.waitFrame >= frame_)
        return false;  // never in the frame the wait began
    switch (s.kind) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::GameTime:
            return gameNs_ >= s.target;
        case WaitKind::RealTime:
            return realNs_ >= s.target;
        case WaitKind::Until:  // checked by untilMet
        case WaitKind::EndOfFrame:
        case WaitKind::None:
            return false;
    }
    return false;
}

void RoutineScheduler::resumeFrame() {
    // Routines started during this pass wait in the current frame, so they are not resumed.
    const auto n = static_cast<std::uint32_t>(slots_.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        const Slot& s = slots_[i];
        if (!s.live || s.running)
            continue;
        if (s.kind == detail::WaitKind::Until ? untilMet(i) : due(s, false))
            resumeSlot(i);
    }
}

bool RoutineScheduler::untilMet(std::uint32_t index) {
    Slot& s = slots_[index];
    if (s.waitFrame >= frame_)
        return false;
    // A missing or empty predicate counts as met.
    if (!s.pred || !*s.pred)
        return true;
    // The predicate may start or stop routines: keep it alive and re-find the slot afterwards.
    std::unique_ptr<std::function<bool()>> pred = std::move(s.pred);
    const std::uint32_t generation = s.generation;
    const bool met = (*pred)();
    Slot& after = slots_[index];
    // The slot may by now be free or hold another routine; the generation tells them apart, and
    // the old result must not resume the new one.
    if (!after.live || after.generation != generation || after.stopRequested)
        return false;
    if (!met)
        after.pred = std::move(pred);
    return met;
}

void RoutineScheduler::resumeEndOfFrame() {
    // Set before anything is resumed, so that a new endOfFrame() wait begun during this pass goes
    // to the next frame.
    endOfFrameStage_ = frame_;
    const auto n = static_cast<std::uint32_t>(slots_.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        const Slot& s = slots_[i];
        if (s.live && !s.running && due(s, true))
            resumeSlot(i);
    }
}

void RoutineScheduler::resumeSlot(std::uint32_t index) {
    std::coroutine_handle<> leaf = slots_[index].leaf;
    // Cleared before resuming, since the routine may record its next wait during the call. The
    // running flag also stops release() from freeing this slot meanwhile, so the index still names
    // the same routine afterwards.
    slots_[index].kind = detail::WaitKind::None;
    slots_[index].pred.reset();
    slots_[index].running = true;
    slots_[index].started = true;
    leaf.resume();
    // slots_ may have grown while the routine ran: index again.
    Slot& s = slots_[index];
    s.running = false;
    if (s.root.done()) {
        // The exception is held in the frame, so it is copied out before release() destroys that
        // frame; the slot is already free when the caller sees the exception.
        std::exception_ptr failure = s.root.promise().exception;
        release(index);
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    if (s.stopRequested)
        release(index);
}

void RoutineScheduler::release(std::uint32_t index) {
    // Move the frame out first: destroying it runs destructors of its locals, which may start
    // or stop routines (and so touch slots_).
    Routine::Handle root = std::exchange(slots_[index].root, {});
    {
        Slot& s = slots_[index];
        s.leaf = {};
        s.pred.reset();
        s.name.clear();
        s.kind = detail::WaitKind::None;
        s.live = false;
        s.running = false;
        s.stopRequested = false;
        // A new generation makes old handles stale. Zero is skipped on wrap-around because it
        // marks a null handle.
        if (++s.generation == 0)
            s.generation = 1;
        s.nextFree = freeHead_;
        freeHead_ = index + 1;
        --live_;
    }
    // Nested frames go too: each is owned by the awaiter inside its parent's frame.
    if (root)
        root.destroy();
}

}  // namespace engine
