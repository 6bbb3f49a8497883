#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace board {

/// A fixed set of threads taking jobs from a bounded queue. A full queue refuses a job at once
/// instead of letting waiting work grow without limit: the caller answers "busy".
class WorkerPool {
  public:
    WorkerPool(int threads, std::size_t queueCapacity);
    /// Finishes every queued job, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Queues a job; false when the queue already holds its capacity (or the pool is closing).
    bool tryPost(std::function<void()> job);
    /// Jobs queued and not yet taken by a thread.
    std::size_t queued() const;

  private:
    void work();

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace board
