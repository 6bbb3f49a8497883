#include "server/run_verification.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace board {

RunVerification::RunVerification(int workers, std::size_t maxQueued) : maxQueued_(maxQueued) {
    for (int i = 0; i < std::max(1, workers); ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

RunVerification::~RunVerification() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) {
        t.join();
    }
}

std::optional<std::future<game::RunVerdict>> RunVerification::submit(game::RunClaim claim) {
    std::future<game::RunVerdict> verdict;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= maxQueued_) {
            return std::nullopt;
        }
        Job& job = queue_.emplace_back(Job{std::move(claim), {}});
        verdict = job.verdict.get_future();
    }
    wake_.notify_one();
    return verdict;
}

void RunVerification::work() {
    // The game a worker races in is made once and raced in for every claim; a race that
    // failed may leave it anyhow, so a new one is made after a failure.
    auto verifier = std::make_unique<game::RunVerifier>();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_ && queue_.empty()) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            job.verdict.set_value(verifier->verify(job.claim));
        } catch (...) {
            job.verdict.set_exception(std::current_exception());
            verifier = std::make_unique<game::RunVerifier>();
        }
    }
}

}  // namespace board
