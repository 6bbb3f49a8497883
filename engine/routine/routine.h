#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;

/// A timed routine: a C++20 coroutine returning `Routine`. Inside it:
///   co_await nextFrame();          // resumes on the next frame
///   co_await seconds(t);           // scaled game time
///   co_await realSeconds(t);       // unscaled real time
///   co_await endOfFrame();         // after rendering, before destroys take effect
///   co_await until(pred);          // pred() checked once per frame
///   co_await otherRoutine(...);    // runs the nested routine to its end
/// A Routine does nothing until it is started on a RoutineScheduler (usually through
/// Component::startRoutine) or awaited by a running routine. Move-only; destroying an
/// unstarted Routine destroys its frame. Never write it as a capturing lambda: pass values as
/// coroutine parameters, the captures die with the lambda temporary.
class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    /// True when this holds a coroutine frame (false after it has been moved away).
    bool valid() const { return static_cast<bool>(handle_); }
    /// True when the coroutine has run to its end.
    bool done() const { return !handle_ || handle_.done(); }

    /// Awaiting a routine from a routine runs it at once, up to its first wait; the awaiting
    /// routine continues when the nested one ends (an exception inside it propagates).
    auto operator co_await() && noexcept;

  private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : handle_(h) {}
    Handle release() { return std::exchange(handle_, {}); }
    Handle handle_;
};

namespace detail {

/// Links every frame of a running routine chain to its scheduler slot.
struct RoutineLink {
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
};

}  // namespace detail

struct Routine::promise_type {
    detail::RoutineLink link;
    std::coroutine_handle<> continuation;  // the awaiting parent, null for a root
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
};

inline Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

inline Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

namespace detail {

/// What a suspended routine waits for; the scheduler checks it once per frame.
enum class WaitKind : std::uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame, Until };

/// Records the wait on the routine's slot; defined in routine_scheduler.cpp.
void beginWait(const RoutineLink& link, std::coroutine_handle<> leaf, WaitKind kind, float seconds,
               std::function<bool()> pred);

template <class Promise>
const RoutineLink& linkOf(std::coroutine_handle<Promise> h) {
    return h.promise().link;
}

struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0.0f;
    std::function<bool()> pred;

    bool await_ready() {
        // A condition already true lets the routine continue at once.
        return kind == WaitKind::Until && (!pred || pred());
    }
    void await_suspend(Routine::Handle h) {
        beginWait(h.promise().link, h, kind, seconds, std::move(pred));
    }
    void await_resume() noexcept {}
};

struct NestedAwaiter {
    Routine::Handle child;

    bool await_ready() noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
    void await_resume() {
        if (child && child.promise().exception)
            std::rethrow_exception(child.promise().exception);
    }
};

}  // namespace detail

/// Resumes on the next frame's routine stage.
inline detail::WaitAwaiter nextFrame() {
    return {detail::WaitKind::NextFrame, 0.0f, {}};
}
/// Resumes on the first frame whose game time (scaled) is at least `t` seconds past now.
inline detail::WaitAwaiter seconds(float t) {
    return {detail::WaitKind::GameTime, t, {}};
}
/// Resumes on the first frame whose real time is at least `t` seconds past now.
inline detail::WaitAwaiter realSeconds(float t) {
    return {detail::WaitKind::RealTime, t, {}};
}
/// Resumes at this frame's end-of-frame stage (the next frame's, if that stage has passed).
inline detail::WaitAwaiter endOfFrame() {
    return {detail::WaitKind::EndOfFrame, 0.0f, {}};
}
/// Continues at once if `pred()` is already true, else checks it once per frame (routine stage).
/// `pred` may capture (it is a plain function object, not a coroutine).
inline detail::WaitAwaiter until(std::function<bool()> pred) {
    return {detail::WaitKind::Until, 0.0f, std::move(pred)};
}

inline auto Routine::operator co_await() && noexcept {
    // The awaiter keeps the child frame alive until the parent resumes (or is destroyed).
    struct Awaiter : detail::NestedAwaiter {
        Routine owned;
    };
    Awaiter a;
    a.owned = std::move(*this);
    a.child = a.owned.handle_;
    return a;
}

}  // namespace engine
