#pragma once

#include <memory>
#include <string>

#include "server/leaderboard_store.h"

namespace board {

/// LeaderboardStore on a PostgreSQL server, shared by any number of service instances. Each
/// instance keeps its own RankIndex: loaded from the database at open and kept current by the
/// database's notifications of every best score any instance writes (LISTEN/NOTIFY), so a
/// score written through one instance is on every instance's pages within moments. A lost
/// notification connection is reopened and the index loaded anew.
class PostgresStore : public LeaderboardStore {
  public:
    /// Connects to url (a libpq "postgresql://" URL), brings the schema to this build's
    /// version and loads the rank index. Throws std::runtime_error when the server cannot be
    /// reached or its schema is newer than this build knows.
    explicit PostgresStore(const std::string& url, int connections = 4);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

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

    /// The newest schema version this build writes (table schema_version).
    static int schemaVersion();
    /// Whether db names a PostgreSQL server rather than a SQLite file.
    static bool isUrl(const std::string& db);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace board
