/*
 * Limits requests per key with token buckets that refill lazily: allow() credits the tokens earned
 * since the key's last call, so no timer runs, and prune() drops idle buckets under the same lock.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace board {

RateLimiter::RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    prune(now);
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!added) {
        const double elapsed = std::chrono::duration<double>(now - b.last).count();
        // A caller reads the clock before it gets the lock, so now may lie before b.last; that
        // counts as no time passed.
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
        b.last = std::max(b.last, now);
    }
    if (b.tokens < 1.0) {
        return false;
    }
    b.tokens -= 1.0;
    return true;
}

void RateLimiter::prune(Clock::time_point now) {
    // At 20 per second and a burst of 60 this is 3 s.
    const auto refill = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(burst_ / std::max(perSecond_, 1e-9)));
    if (now - lastPrune_ < std::max(refill, Clock::duration(std::chrono::seconds(1)))) {
        return;
    }
    lastPrune_ = now;
    std::erase_if(buckets_, [&](const auto& kv) { return now - kv.second.last >= refill; });
}

}  // namespace board
