#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

/// A token bucket per key (a session token's hash, or a device's for sign-ins): `burst`
/// requests at once, refilled at `perSecond`. Thread-safe.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst);

    /// Takes one request from key's bucket; false when it is empty.
    bool allow(const std::string& key, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    /// Buckets idle long enough to be full again are dropped, so the map stays bounded by
    /// the keys active within that time.
    void prune(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastPrune_{};
};

}  // namespace board
