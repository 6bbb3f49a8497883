#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace board {

/// A signed-in player as the service knows them.
struct Player {
    std::string id;
    std::string displayName;
};

/// One row of a leaderboard: place is 0-based; score as stored (encoded time or points);
/// racerName, date and reactionTime come from the player's data for that board.
struct Entry {
    std::string playerId;
    std::int64_t place = 0;
    std::string displayName;
    std::int64_t score = 0;
    std::string racerName;
    std::string date;
    /// The reaction of the run behind a race board's entry in seconds; none where the runner
    /// never pressed, the run was sent before reactions were kept, or the board is not a race.
    std::optional<float> reactionTime;
};

/// Which player-data keys go with a board's entries ("" where the board has none).
struct BoardView {
    int board = 0;
    std::string racerNameKey;
    std::string dateKey;
    std::string reactionKey;
};

/// A reaction as stored in player data: seconds, or "" when there is none.
std::optional<float> storedReaction(const std::string& text);

/// A player's best time on one race board, with the racer who ran it.
struct RaceBest {
    int board = 0;
    std::int64_t score = 0;
    std::string racerName;
};

/// One value for one board, and the player data that belongs to it: the data is written only
/// when the value becomes the player's new best on that board, so an entry's data always
/// matches its score.
struct ScoreWrite {
    int board = 0;
    std::int64_t score = 0;
    std::vector<std::pair<std::string, std::string>> data;
};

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

/// Outcome of unlinking a device from a player.
enum class UnlinkResult { Unlinked, NotFound, NotYours };

/// The service's storage. Every operation is atomic and safe to call from many threads at
/// once. Secrets (session tokens, device ids) arrive here already hashed. Ranking: higher score
/// first; equal scores by who reached it first, then by player id. Player ids are at most 16
/// characters (the service makes 16 hex digits).
class LeaderboardStore {
  public:
    /// Sessions a device keeps: a sign-in beyond them ends the oldest.
    static constexpr int MAX_SESSIONS_PER_DEVICE = 5;

    virtual ~LeaderboardStore() = default;

    /// Signs a device in, creating its player on first use, and records a new session under
    /// tokenHash. newPlayerId and newDisplayName are used only when the player is created.
    virtual Player signIn(const std::string& deviceHash, const std::string& tokenHash,
                          const std::string& newPlayerId, const std::string& newDisplayName) = 0;
    /// The player a session token hash belongs to, if the session exists.
    virtual std::optional<Player> playerForSession(const std::string& tokenHash) = 0;
    /// Whether playerForSession(tokenHash) and a page of a board (not of friends) are answered
    /// from memory now, without waiting on the database.
    virtual bool pageFromMemory(const std::string& tokenHash) = 0;
    virtual void setDisplayName(const std::string& playerId, const std::string& displayName) = 0;
    /// Whether a player with this id exists.
    virtual bool playerExists(const std::string& playerId) = 0;

    /// An upload's writes worked out from the player's best on every race board they have run
    /// (in board order).
    using WritesFor = std::function<std::vector<ScoreWrite>(const std::vector<RaceBest>& bests)>;

    /// Applies every write in one transaction; returns per write whether it became the new
    /// best (a value only replaces a lower one). nowMs orders equal scores.
    std::vector<bool> submitScores(const std::string& playerId,
                                   const std::vector<ScoreWrite>& writes, std::int64_t nowMs) {
        return submitRun(
            playerId, [&](const std::vector<RaceBest>&) { return writes; }, nowMs);
    }
    /// The same with writes worked out from the player's race bests as they stand inside the
    /// transaction: no other write of the player comes between the reading and the writing.
    virtual std::vector<bool> submitRun(const std::string& playerId, const WritesFor& writesFor,
                                        std::int64_t nowMs) = 0;
    /// The player's current value on a board.
    virtual std::optional<std::int64_t> score(int board, const std::string& playerId) = 0;

    /// Up to count entries from 0-based place start; with friendsOf, only that player and
    /// their friends, placed among themselves.
    virtual std::vector<Entry> page(const BoardView& view, std::int64_t start, int count,
                                    const std::optional<std::string>& friendsOf) = 0;
    /// One player's entry and global place, if they have a value on the board.
    virtual std::optional<Entry> entry(const BoardView& view, const std::string& playerId) = 0;
    virtual std::optional<std::string> playerData(const std::string& playerId,
                                                  const std::string& key) = 0;

    /// Adds friendId to playerId's friends (one way; adding twice is harmless).
    virtual void addFriend(const std::string& playerId, const std::string& friendId) = 0;
    virtual std::vector<Player> friends(const std::string& playerId) = 0;

    /// Removes the device's link to playerId and ends the sessions it signed in.
    virtual UnlinkResult unlinkDevice(const std::string& playerId,
                                      const std::string& deviceHash) = 0;

    /// Writes many players at once (load-test seeding), replacing any of the same ids.
    virtual void seed(const std::vector<SeedPlayer>& players, std::int64_t nowMs) = 0;
};

/// The store a --db value names: a "postgresql://" (or "postgres://") URL opens PostgreSQL,
/// anything else is the path of a SQLite file. connections is how many requests the store
/// serves at once. Throws std::runtime_error when the store cannot be opened or its schema is
/// newer than this build knows.
std::unique_ptr<LeaderboardStore> openLeaderboardStore(const std::string& db, int connections);

}  // namespace board
