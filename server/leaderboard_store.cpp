#include "server/leaderboard_store.h"

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace board {

std::unique_ptr<LeaderboardStore> openLeaderboardStore(const std::string& db, int connections) {
    if (PostgresStore::isUrl(db)) {
        return std::make_unique<PostgresStore>(db, connections);
    }
    return std::make_unique<SqliteStore>(db, connections);
}

}  // namespace board
