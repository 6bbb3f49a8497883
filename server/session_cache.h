#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/leaderboard_store.h"

namespace board {

/// Sessions already looked up, so that a request costs no store lookup for its caller. Its
/// store forgets a session the moment it ends (and a player's when they are renamed, as the
/// entries name them); each entry also goes after TTL. A lookup that saw something forgotten
/// while it read the store does not cache its answer, so an ended session is never cached
/// back. Safe to use from many threads.
class SessionCache {
  public:
    static constexpr auto TTL = std::chrono::seconds(60);
    static constexpr std::size_t MAX_ENTRIES = 100'000;

    /// The cached player of tokenHash; seen is what a later remember() needs.
    std::optional<Player> find(const std::string& tokenHash, std::uint64_t& seen);
    /// Keeps what the store answered for tokenHash, unless something was forgotten since seen.
    void remember(const std::string& tokenHash, const Player& player, std::uint64_t seen);
    /// Whether find() would answer for tokenHash now.
    bool holds(const std::string& tokenHash);
    void forget(const std::string& tokenHash);
    void forgetPlayer(const std::string& playerId);
    void forgetAll();

  private:
    struct Cached {
        Player player;
        std::chrono::steady_clock::time_point until;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Cached> sessions_;
    /// Counts forgettings.
    std::uint64_t forgotten_ = 0;
};

}  // namespace board
