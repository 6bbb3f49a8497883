/*
 * Callers and worker threads meet at one queue guarded by mutex_: tryPost adds a job and wakes one
 * thread, work takes jobs from the front, and the destructor sets closing_, wakes every thread and
 * joins them.
 */
#include "server/worker_pool.h"

#include <algorithm>

namespace board {

WorkerPool::WorkerPool(int threads, std::size_t queueCapacity) : capacity_(queueCapacity) {
    const int n = std::max(1, threads);
    threads_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) {
        t.join();
    }
}

bool WorkerPool::tryPost(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (closing_ || jobs_.size() >= capacity_) {
            return false;
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

std::size_t WorkerPool::queued() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
            // An empty queue gets past the wait only when closing_ is set, so jobs still queued at
            // closing run first.
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so other threads can take jobs and callers can post meanwhile.
        job();
    }
}

}  // namespace board
