/*
 * Keeps looked-up players by token hash behind one mutex. A caller that misses in find() reads the
 * store and hands the count it got back to remember(): if find() gave 7 and a forget() made it 8
 * meanwhile, the answer is dropped.
 */
#include "server/session_cache.h"

namespace board {

std::optional<Player> SessionCache::find(const std::string& tokenHash, std::uint64_t& seen) {
    std::lock_guard lock(mutex_);
    seen = forgotten_;
    const auto it = sessions_.find(tokenHash);
    // An expired entry counts as a miss but stays in the map until it is overwritten or erased.
    if (it == sessions_.end() || it->second.until < std::chrono::steady_clock::now()) {
        return std::nullopt;
    }
    return it->second.player;
}

bool SessionCache::holds(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(tokenHash);
    return it != sessions_.end() && it->second.until >= std::chrono::steady_clock::now();
}

void SessionCache::remember(const std::string& tokenHash, const Player& player,
                            std::uint64_t seen) {
    std::lock_guard lock(mutex_);
    if (seen != forgotten_) {
        return;
    }
    if (sessions_.size() >= MAX_ENTRIES) {
        sessions_.clear();
    }
    sessions_[tokenHash] = {player, std::chrono::steady_clock::now() + TTL};
}

void SessionCache::forget(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    // Counted even when nothing is erased, since a lookup still under way may be about to cache
    // this very token.
    ++forgotten_;
    sessions_.erase(tokenHash);
}

void SessionCache::forgetPlayer(const std::string& playerId) {
    std::lock_guard lock(mutex_);
    ++forgotten_;
    std::erase_if(sessions_, [&](const auto& item) { return item.second.player.id == playerId; });
}

void SessionCache::forgetAll() {
    std::lock_guard lock(mutex_);
    ++forgotten_;
    sessions_.clear();
}

}  // namespace board
