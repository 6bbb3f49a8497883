#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace game {

/// One worker thread for the online requests and the queue that hands their answers back.
/// A job runs on the worker and returns its answer, a function the main thread runs later
/// through deliver() (between frames), so only the main thread ever touches game state.
/// Jobs run one at a time in the order posted.
class OnlineWorker {
  public:
    /// Runs on the main thread, inside deliver().
    using Answer = std::function<void()>;
    /// Runs on the worker thread; must not touch game state. A null answer is dropped.
    using Job = std::function<Answer()>;

    /// Starts the thread.
    OnlineWorker();
    /// stop(): jobs not started yet are dropped, the one running is waited for.
    ~OnlineWorker();
    OnlineWorker(const OnlineWorker&) = delete;
    OnlineWorker& operator=(const OnlineWorker&) = delete;

    /// Queues `job` behind the others; ignored after stop().
    void post(Job job);
    /// Runs every answer handed back so far, oldest first; returns how many ran. Main thread.
    std::size_t deliver();
    /// Jobs queued or running plus answers not yet delivered.
    std::size_t pending() const;
    /// Stops taking jobs and joins the thread. Safe to call twice. `interrupt` runs once no
    /// new job can start and before the join, to cut short the one running.
    void stop(const std::function<void()>& interrupt = {});

  private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<Answer> answers_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace game
