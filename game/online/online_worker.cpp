/*
 * Runs online requests off the main thread: post queues a job, run executes it on the worker, and
 * deliver runs the returned answer on the thread that calls it. One mutex guards both queues, the
 * running count and the stop flag; it is released while jobs and answers run, so they can post
 * without deadlock.
 */
#include "game/online/online_worker.h"

#include <utility>

namespace game {

// thread_ is declared last, so the mutex and queues exist before run uses them.
OnlineWorker::OnlineWorker() : thread_([this] { run(); }) {}

OnlineWorker::~OnlineWorker() {
    stop();
}

void OnlineWorker::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::size_t OnlineWorker::deliver() {
    std::deque<Answer> ready;
    {
        std::lock_guard lock(mutex_);
        // Answers queued while these run wait for the next call.
        ready.swap(answers_);
    }
    // Outside the lock: an answer may post the next request.
    for (Answer& answer : ready)
        answer();
    return ready.size();
}

std::size_t OnlineWorker::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + running_ + answers_.size();
}

void OnlineWorker::stop(const std::function<void()>& interrupt) {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // After the first stop the thread is no longer joinable, so a second call skips both steps.
    if (interrupt && thread_.joinable())
        interrupt();
    if (thread_.joinable())
        thread_.join();
}

void OnlineWorker::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Counted so that pending does not drop while the job is out of the queue.
            ++running_;
        }
        Answer answer;
        try {
            if (job)
                answer = job();
        } catch (...) {
            // A job answers its own failures; one that throws anyway must not end the game.
        }
        std::lock_guard lock(mutex_);
        --running_;
        if (answer && !stopping_)
            answers_.push_back(std::move(answer));
    }
}

}  // namespace game
