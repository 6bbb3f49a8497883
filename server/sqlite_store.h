#pragma once

#include <memory>
#include <string>

#include "server/leaderboard_store.h"

namespace board {

/// A player made directly in the store, for seeding load tests: signed in once with
/// tokenHash (when not empty) and holding score on one board.
struct SeedPlayer {
    std::string id;
    std::string displayName;
    std::string deviceHash;
    std::string tokenHash;
    int board = 0;
    std::int64_t score = 0;
    /// Player data (key, value) written beside the score.
    std::vector<std::pair<std::string, std::string>> data;
};

/// LeaderboardStore in one SQLite file (WAL, synchronous NORMAL). Readers use a pool of
/// connections, writers one connection; every statement is parameterised and reset after use.
class SqliteStore : public LeaderboardStore {
  public:
    /// Sessions a device keeps: a sign-in beyond them ends the oldest.
    static constexpr int MAX_SESSIONS_PER_DEVICE = 5;

    /// Opens (creating when absent) the database at path; ":memory:" keeps it in memory on a
    /// single connection. Throws std::runtime_error when the file cannot be opened as one.
    explicit SqliteStore(const std::string& path, int readConnections = 4);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    Player signIn(const std::string& deviceHash, const std::string& tokenHash,
                  const std::string& newPlayerId, const std::string& newDisplayName) override;
    std::optional<Player> playerForSession(const std::string& tokenHash) override;
    void setDisplayName(const std::string& playerId, const std::string& displayName) override;
    bool playerExists(const std::string& playerId) override;
    std::vector<bool> submitScores(const std::string& playerId,
                                   const std::vector<ScoreWrite>& writes,
                                   std::int64_t nowMs) override;
    std::optional<std::int64_t> score(int board, const std::string& playerId) override;
    std::vector<Entry> page(const BoardView& view, std::int64_t start, int count,
                            const std::optional<std::string>& friendsOf) override;
    std::optional<Entry> entry(const BoardView& view, const std::string& playerId) override;
    std::optional<std::string> playerData(const std::string& playerId,
                                          const std::string& key) override;
    void addFriend(const std::string& playerId, const std::string& friendId) override;
    std::vector<Player> friends(const std::string& playerId) override;
    UnlinkResult unlinkDevice(const std::string& playerId, const std::string& deviceHash) override;

    /// Writes many players in one transaction (load-test seeding).
    void seed(const std::vector<SeedPlayer>& players, std::int64_t nowMs);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace board
