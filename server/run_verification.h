#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "game/sim/run_verifier.h"

namespace board {

/// Uploaded runs raced again, each by the game's own race (game::RunVerifier) on one of a
/// fixed number of worker threads, each worker with a game of its own. A queue of bounded
/// length stands in front of them, so a burst of uploads waits instead of starting races
/// without end.
class RunVerification {
  public:
    /// `workers` races at once (at least 1), up to `maxQueued` claims waiting.
    RunVerification(int workers, std::size_t maxQueued);
    ~RunVerification();
    RunVerification(const RunVerification&) = delete;
    RunVerification& operator=(const RunVerification&) = delete;

    /// The verdict to come, or none when the queue is full.
    std::optional<std::future<game::RunVerdict>> submit(game::RunClaim claim);

  private:
    struct Job {
        game::RunClaim claim;
        std::promise<game::RunVerdict> verdict;
    };
    void work();

    std::size_t maxQueued_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace board
