#pragma once

#include <memory>
#include <string>

#include "server/leaderboard_store.h"

namespace board {

/// LeaderboardStore in one SQLite file (WAL, synchronous NORMAL). Readers use a pool of
/// connections, writers one connection; every statement is parameterised and reset after use.
/// Places come from a RankIndex loaded at open and moved on by this store's own writes, so
/// one service process serves a file (several would not see each other's new places).
class SqliteStore : public LeaderboardStore {
  public:
    /// Opens (creating when absent) the database at path; ":memory:" keeps it in memory on a
    /// single connection. Throws std::runtime_error when the file cannot be opened as one.
    explicit SqliteStore(const std::string& path, int readConnections = 4);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    Player signIn(const std::string& deviceHash, const std::string& tokenHash,
                  const std::string& newPlayerId, const std::string& newDisplayName) override;
    std::optional<Player> playerForSession(const std::string& tokenHash) override;
    bool pageFromMemory(const std::string& tokenHash) override;
    void setDisplayName(const std::string& playerId, const std::string& displayName) override;
    bool playerExists(const std::string& playerId) override;
    std::vector<bool> submitRun(const std::string& playerId, const WritesFor& writesFor,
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

    void seed(const std::vector<SeedPlayer>& players, std::int64_t nowMs) override;

    /// The newest schema version this build writes (PRAGMA user_version).
    static int schemaVersion();

  private:
    std::vector<Entry> friendsPage(const BoardView& view, std::int64_t start, int count,
                                   const std::string& playerId);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace board
