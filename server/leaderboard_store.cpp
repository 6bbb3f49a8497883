/*
 * Picks the storage backend from the form of the db string, and turns a stored reaction text back
 * into a number, with empty text read as none.
 */
#include "server/leaderboard_store.h"

#include "engine/text/number_text.h"

#include "server/postgres_store.h"
#include "server/sqlite_store.h"

namespace board {

std::optional<float> storedReaction(const std::string& text) {
    return text.empty() ? std::nullopt : engine::parseFloat(text);
}

std::unique_ptr<LeaderboardStore> openLeaderboardStore(const std::string& db, int connections) {
    if (PostgresStore::isUrl(db)) {
        return std::make_unique<PostgresStore>(db, connections);
    }
    return std::make_unique<SqliteStore>(db, connections);
}

}  // namespace board
