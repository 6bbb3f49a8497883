#include "server/sqlite_store.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "server/board_keys.h"
#include "server/rank_index.h"
#include "server/session_cache.h"

#include <array>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace board {
namespace {

// The schema, one step per version; a store records the steps it has run in PRAGMA
// user_version. A shipped step is never edited: a change is a new step.
constexpr std::array<const char*, 3> MIGRATIONS = {
    // 1: the first layout (IF NOT EXISTS: stores made before versions were kept are adopted).
    R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, display_name TEXT NOT NULL, created_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS devices(
  device_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS sessions(
  token_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL, device_hash TEXT NOT NULL,
  created_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS sessions_by_device ON sessions(device_hash);
CREATE TABLE IF NOT EXISTS scores(
  board INTEGER NOT NULL, player_id TEXT NOT NULL, score INTEGER NOT NULL,
  reached_ms INTEGER NOT NULL, PRIMARY KEY(board, player_id)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_ranked ON scores(board, score DESC, reached_ms, player_id);
CREATE TABLE IF NOT EXISTS player_data(
  player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, UNIQUE(player_id, key));
CREATE TABLE IF NOT EXISTS friends(
  player_id TEXT NOT NULL, friend_id TEXT NOT NULL, PRIMARY KEY(player_id, friend_id))
  WITHOUT ROWID;
)sql",
    // 2: player data clustered by (player, key): a page row's data is one lookup, not an index
    // probe and a row fetch. Places come from the rank index, so scores_ranked only serves the
    // friends boards and the index load.
    R"sql(
CREATE TABLE player_data_by_player(
  player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(player_id, key))
  WITHOUT ROWID;
INSERT INTO player_data_by_player SELECT player_id, key, value FROM player_data;
DROP TABLE player_data;
ALTER TABLE player_data_by_player RENAME TO player_data;
)sql",
    // 3: player data back in a table of rows with an index on (player, key). A run's racer data
    // is tens of kilobytes, and a clustered table keeps every value in its keys: each search
    // through it read whole runs from their overflow pages to compare them.
    R"sql(
CREATE TABLE player_data_rows(
  player_id TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, UNIQUE(player_id, key));
INSERT INTO player_data_rows SELECT player_id, key, value FROM player_data;
DROP TABLE player_data;
ALTER TABLE player_data_rows RENAME TO player_data;
)sql",
};

// An entry's columns: player id, display name, score, racer name (?2), date (?3), reached_ms,
// reaction (?7).
constexpr const char* ENTRY_COLUMNS = R"sql(
SELECT s.player_id, p.display_name, s.score,
  COALESCE((SELECT value FROM player_data WHERE player_id = s.player_id AND key = ?2), ''),
  COALESCE((SELECT value FROM player_data WHERE player_id = s.player_id AND key = ?3), ''),
  s.reached_ms,
  COALESCE((SELECT value FROM player_data WHERE player_id = s.player_id AND key = ?7), '')
FROM scores s JOIN players p ON p.id = s.player_id
)sql";

// sqlite3_errmsg tells of the latest call on the connection, so call this right after the failure,
// before anything else uses db.
[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

/// A cached prepared statement, reset and unbound when the use ends, so that no statement
/// keeps a read transaction open (which would let the WAL grow without bound).
class Statement {
  public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    // The statement itself stays in the connection's cache. Unbinding keeps one use's values from
    // leaking into the next.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns in text() and int64() count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the text, so the argument may be gone before step() runs.
    Statement& bind(int i, std::string_view text) {
        check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    /// True while there is a row to read.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        fail(db_, "a store statement failed");
    }
    // For statements whose rows, if there are any, do not matter.
    void run() {
        while (step()) {
        }
    }
    std::string text(int col) const {
        const auto* p = sqlite3_column_text(stmt_, col);
        // The byte count is asked for after the text, so it fits the UTF-8 form just fetched. NULL
        // reads as an empty string.
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    std::int64_t int64(int col) const { return sqlite3_column_int64(stmt_, col); }

  private:
    void check(int rc) {
        if (rc != SQLITE_OK) {
            fail(db_, "binding a store value failed");
        }
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class Connection {
  public:
    explicit Connection(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the leaderboard store " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        // No memory mapping: mapped pages stay resident in the process however large the file
        // grows. A bounded page cache per connection, the rest served by the system's cache.
        exec("PRAGMA mmap_size=0");
        exec("PRAGMA cache_size=-4096");
    }
    ~Connection() {
        for (auto& [sql, stmt] : cache_) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string why = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw std::runtime_error("leaderboard store: " + why);
        }
    }
    Statement prepare(const std::string& sql) {
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                   nullptr) != SQLITE_OK) {
                fail(db_, "preparing a store statement failed");
            }
            it = cache_.emplace(sql, stmt).first;
        }
        return Statement(db_, it->second);
    }
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

/// Copies the write-ahead log into the store on a thread and connection of its own, so that no
/// upload waits for a checkpoint (the writer's own, every thousand pages, took a tenth of an
/// upload's time and stalled every write behind it). The writer's commits wake it once the log
/// holds enough pages.
class Checkpointer {
  public:
    /// Pages in the log before a checkpoint runs (SQLite's own default).
    static constexpr int PAGES = 1000;
    /// Under steady writes a passive checkpoint may never reach the log's end, so the log would
    /// only grow: past this many pages (64 MB) the checkpoint holds the writer back while it
    /// copies the rest and starts the log again.
    static constexpr int MOST_PAGES = 16'000;
    /// Writes can come faster than that checkpoint gets to run: past this many the writer
    /// itself copies the whole log before it goes on.
    static constexpr int WRITER_RESTARTS_AT = 2 * MOST_PAGES;

    Checkpointer(const std::string& path, Connection& writer)
        : connection_(path), thread_([this] { run(); }) {
        sqlite3_wal_hook(writer.handle(), &Checkpointer::committed, this);
    }
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

  private:
    static int committed(void* self, sqlite3* writer, const char*, int pages) {
        auto* c = static_cast<Checkpointer*>(self);
        if (pages >= WRITER_RESTARTS_AT) {
            c->restart(writer);
        } else if (pages >= PAGES) {
            {
                std::lock_guard lock(c->mutex_);
                c->pages_ = pages;
            }
            c->wake_.notify_all();
        }
        return SQLITE_OK;
    }
    /// On the writer, once no checkpoint runs beside it (that one would refuse it).
    void restart(sqlite3* writer) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !running_; });
        running_ = true;
        lock.unlock();
        checkpoint(writer, SQLITE_CHECKPOINT_RESTART);
        lock.lock();
        running_ = false;
        pages_ = 0;
    }
    static void checkpoint(sqlite3* db, int mode) {
        const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, mode, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
            spdlog::warn("leaderboard store: a checkpoint failed: {}", sqlite3_errmsg(db));
        }
    }
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return pages_ > 0 || stopping_; });
            if (stopping_) {
                return;
            }
            // A passive one copies what no reader still needs and never blocks the writer; a
            // restart, past MOST_PAGES, holds the writer back until the log starts again.
            const int mode =
                pages_ >= MOST_PAGES ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE;
            pages_ = 0;
            running_ = true;
            lock.unlock();
            checkpoint(connection_.handle(), mode);
            lock.lock();
            running_ = false;
            wake_.notify_all();
        }
    }

    Connection connection_;
    std::mutex mutex_;
    std::condition_variable wake_;
    /// Pages in the log at the last commit that asked for a checkpoint (0: none asked).
    int pages_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

/// BEGIN IMMEDIATE ... COMMIT; rolled back when left without commit (an exception).
class Transaction {
  public:
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take it only at the first write,
    // and a transaction that had already read could then fail because another connection wrote in
    // between.
    explicit Transaction(Connection& c) : c_(c) { c_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) {
            // This may run while an exception is on its way out, and a second one leaving the
            // destructor would end the program.
            try {
                c_.exec("ROLLBACK");
            } catch (const std::exception&) {
                // Nothing more to undo: SQLite has already rolled back on the failure.
            }
        }
    }
    void commit() {
        // If COMMIT throws, done_ stays false and the destructor tries the rollback.
        c_.exec("COMMIT");
        done_ = true;
    }

  private:
    Connection& c_;
    bool done_ = false;
};

Entry readEntry(const Statement& s, std::int64_t place) {
    return Entry{
        s.text(0), place, s.text(1), s.int64(2), s.text(3), s.text(4), storedReaction(s.text(6))};
}

/// Runs the schema steps the store has not run yet, all in one transaction, so that a store
/// is at one version or the one before, and two services opening it at once run each step
/// once.
void migrate(Connection& c) {
    Transaction t(c);
    int version = 0;
    {
        auto s = c.prepare("PRAGMA user_version");
        if (s.step()) {
            version = static_cast<int>(s.int64(0));
        }
    }
    const int known = static_cast<int>(MIGRATIONS.size());
    if (version > known) {
        throw std::runtime_error("the leaderboard store has schema version " +
                                 std::to_string(version) + ", newer than this service's " +
                                 std::to_string(known));
    }
    for (int v = version; v < known; ++v) {
        c.exec(MIGRATIONS[static_cast<std::size_t>(v)]);
    }
    c.exec(("PRAGMA user_version=" + std::to_string(known)).c_str());
    t.commit();
}

/// A best score that moved: applied to the rank index once its transaction is committed,
/// with what a page shows of it.
struct RankMove {
    int board = 0;
    std::optional<RankKey> before;
    RankKey after;
    std::shared_ptr<const RankRow> row;
};

/// The row a page shows of an entry read by ENTRY_COLUMNS.
std::shared_ptr<const RankRow> rowOf(const Statement& s) {
    return std::make_shared<const RankRow>(
        RankRow{s.text(1), s.text(3), s.text(4), storedReaction(s.text(6))});
}

/// The player's current key on a board, if they have a score there.
std::optional<RankKey> currentKey(Connection& c, int board, const std::string& playerId) {
    auto s = c.prepare("SELECT score, reached_ms FROM scores WHERE board = ?1 AND player_id = ?2");
    s.bind(1, std::int64_t{board}).bind(2, playerId);
    if (!s.step()) {
        return std::nullopt;
    }
    return RankKey::of(s.int64(0), s.int64(1), playerId);
}

constexpr const char* ENTRY_OF_PLAYER = "WHERE s.board = ?1 AND s.player_id = ?4";

/// The player's best on every race board they have run, with the racer who ran it.
std::vector<RaceBest> raceBests(Connection& c, const std::string& playerId) {
    // ?2 to ?5 name the racer-name keys of the four race boards.
    auto s = c.prepare(
        "SELECT s.board, s.score, COALESCE((SELECT value FROM player_data WHERE player_id = "
        "s.player_id AND key = CASE s.board WHEN 0 THEN ?2 WHEN 1 THEN ?3 WHEN 2 THEN ?4 "
        "ELSE ?5 END), '') FROM scores s WHERE s.board IN (0, 1, 2, 3) AND s.player_id = ?1 "
        "ORDER BY s.board");
    s.bind(1, playerId);
    for (int e = 0; e < BoardKeys::RACE_EVENT_COUNT; ++e) {
        s.bind(2 + e, BoardKeys::view(e).racerNameKey);
    }
    std::vector<RaceBest> out;
    while (s.step()) {
        out.push_back({static_cast<int>(s.int64(0)), s.int64(1), s.text(2)});
    }
    return out;
}

/// A player's entry on a board as the rank index holds it, read from the store.
std::optional<std::pair<RankKey, std::shared_ptr<const RankRow>>> rankedRow(
    Connection& c, int board, const std::string& playerId) {
    static const std::string sql = std::string(ENTRY_COLUMNS) + ENTRY_OF_PLAYER;
    const BoardView view = BoardKeys::view(board);
    auto s = c.prepare(sql);
    s.bind(1, std::int64_t{board})
        .bind(2, view.racerNameKey)
        .bind(3, view.dateKey)
        .bind(4, playerId)
        .bind(7, view.reactionKey);
    if (!s.step()) {
        return std::nullopt;
    }
    return std::pair{RankKey::of(s.int64(2), s.int64(5), playerId), rowOf(s)};
}

}  // namespace

struct SqliteStore::Impl {
    bool inMemory = false;
    RankIndex ranks;
    /// Sessions ended by a write are forgotten once it has committed.
    SessionCache sessions;

    void forgetEnded(const std::vector<std::string>& ended) {
        for (const std::string& tokenHash : ended) {
            sessions.forget(tokenHash);
        }
    }
    std::unique_ptr<Connection> writer;
    /// Declared after the writer, so that it stops before the writer closes.
    std::unique_ptr<Checkpointer> checkpointer;
    std::mutex writerMutex;
    std::vector<std::unique_ptr<Connection>> readers;
    std::vector<Connection*> freeReaders;
    std::mutex readersMutex;
    std::condition_variable readerFreed;

    // Runs f with the writer to itself. The mutex is not recursive, so f must not call write()
    // again, nor read() on an in-memory store, which comes back here.
    template <class F>
    auto write(F&& f) {
        std::lock_guard lock(writerMutex);
        return f(*writer);
    }

    /// Called under the writer's lock, so the index moves in the order of the commits.
    void apply(const std::vector<RankMove>& moves) {
        for (const RankMove& m : moves) {
            ranks.replace(m.board, m.before, m.after, m.row);
        }
    }

    /// Every entry with its row: pages are then read from memory.
    void loadRanks() {
        std::vector<int> boards;
        auto b = writer->prepare("SELECT DISTINCT board FROM scores");
        while (b.step()) {
            boards.push_back(static_cast<int>(b.int64(0)));
        }
        for (int board : boards) {
            const BoardView view = BoardKeys::view(board);
            auto s = writer->prepare(std::string(ENTRY_COLUMNS) + "WHERE s.board = ?1");
            s.bind(1, std::int64_t{board})
                .bind(2, view.racerNameKey)
                .bind(3, view.dateKey)
                .bind(7, view.reactionKey);
            while (s.step()) {
                ranks.replace(board, std::nullopt, RankKey::of(s.int64(2), s.int64(5), s.text(0)),
                              rowOf(s));
            }
        }
    }

    // Lends f a pooled connection and blocks while none is free. f must only read: writes belong
    // on the writer, where the mutex puts them in turn.
    template <class F>
    auto read(F&& f) {
        // An in-memory database is private to its connection, so a second one would see no tables;
        // reads share the writer instead.
        if (inMemory) {
            return write(std::forward<F>(f));
        }
        Connection* c = nullptr;
        {
            std::unique_lock lock(readersMutex);
            readerFreed.wait(lock, [&] { return !freeReaders.empty(); });
            c = freeReaders.back();
            freeReaders.pop_back();
        }
        // Gives the connection back even when f throws. By then f's Statements are gone, so the
        // next borrower finds none in use. The notify comes after the lock is released, so the
        // woken thread can take it straight away.
        struct Return {
            Impl& impl;
            Connection* c;
            ~Return() {
                {
                    std::lock_guard lock(impl.readersMutex);
                    impl.freeReaders.push_back(c);
                }
                impl.readerFreed.notify_one();
            }
        } giveBack{*this, c};
        return f(*c);
    }
};

SqliteStore::SqliteStore(const std::string& path, int readConnections)
    : impl_(std::make_unique<Impl>()) {
    impl_->inMemory = path == ":memory:" || path.empty();
    impl_->writer = std::make_unique<Connection>(path);
    if (!impl_->inMemory) {
        impl_->writer->exec("PRAGMA journal_mode=WAL");
    }
    impl_->writer->exec("PRAGMA synchronous=NORMAL");
    // A log that grew under load is cut back when it starts again.
    impl_->writer->exec("PRAGMA journal_size_limit=67108864");
    migrate(*impl_->writer);
    impl_->loadRanks();
    if (!impl_->inMemory) {
        impl_->checkpointer = std::make_unique<Checkpointer>(path, *impl_->writer);
        for (int i = 0; i < std::max(1, readConnections); ++i) {
            impl_->readers.push_back(std::make_unique<Connection>(path));
            impl_->freeReaders.push_back(impl_->readers.back().get());
        }
    }
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
SqliteStore::~SqliteStore() = default;

int SqliteStore::schemaVersion() {
    return static_cast<int>(MIGRATIONS.size());
}

Player SqliteStore::signIn(const std::string& deviceHash, const std::string& tokenHash,
                           const std::string& newPlayerId, const std::string& newDisplayName) {
    return impl_->write([&](Connection& c) {
        Transaction t(c);
        std::string playerId;
        {
            auto s = c.prepare("SELECT player_id FROM devices WHERE device_hash = ?1");
            s.bind(1, deviceHash);
            if (s.step()) {
                playerId = s.text(0);
            }
        }
        if (playerId.empty()) {
            playerId = newPlayerId;
            c.prepare(
                 "INSERT INTO players(id, display_name, created_ms) VALUES(?1, ?2, strftime('%s', "
                 "'now') * 1000)")
                .bind(1, playerId)
                .bind(2, newDisplayName)
                .run();
            c.prepare("INSERT INTO devices(device_hash, player_id) VALUES(?1, ?2)")
                .bind(1, deviceHash)
                .bind(2, playerId)
                .run();
        }
        c.prepare(
             "INSERT INTO sessions(token_hash, player_id, device_hash, created_ms) "
             "VALUES(?1, ?2, ?3, MAX(CAST((julianday('now') - 2440587.5) * 86400000 AS INTEGER), "
             "(SELECT COALESCE(MAX(created_ms) + 1, 0) FROM sessions WHERE device_hash = ?3)))")
            .bind(1, tokenHash)
            .bind(2, playerId)
            .bind(3, deviceHash)
            .run();
        // Every game start signs in anew: only the newest sessions of a device stay valid,
        // so the table does not grow with every start. created_ms rises strictly per device.
        std::vector<std::string> ended;
        {
            auto pruned = c.prepare(
                "DELETE FROM sessions WHERE device_hash = ?1 AND token_hash NOT IN "
                "(SELECT token_hash FROM sessions WHERE device_hash = ?1 "
                "ORDER BY created_ms DESC LIMIT ?2) RETURNING token_hash");
            pruned.bind(1, deviceHash).bind(2, std::int64_t{MAX_SESSIONS_PER_DEVICE});
            while (pruned.step()) {
                ended.push_back(pruned.text(0));
            }
        }
        Player p{playerId, ""};
        {
            auto s = c.prepare("SELECT display_name FROM players WHERE id = ?1");
            s.bind(1, playerId);
            if (s.step()) {
                p.displayName = s.text(0);
            }
        }
        t.commit();
        impl_->forgetEnded(ended);
        return p;
    });
}

// Pages of boards come from the rank index, which holds every entry with its row.
bool SqliteStore::pageFromMemory(const std::string& tokenHash) {
    return impl_->sessions.holds(tokenHash);
}

std::optional<Player> SqliteStore::playerForSession(const std::string& tokenHash) {
    std::uint64_t seen = 0;
    if (auto cached = impl_->sessions.find(tokenHash, seen)) {
        return cached;
    }
    auto found = impl_->read([&](Connection& c) -> std::optional<Player> {
        auto s = c.prepare(
            "SELECT p.id, p.display_name FROM sessions s JOIN players p ON p.id = s.player_id "
            "WHERE s.token_hash = ?1");
        s.bind(1, tokenHash);
        if (!s.step()) {
            return std::nullopt;
        }
        return Player{s.text(0), s.text(1)};
    });
    if (found) {
        impl_->sessions.remember(tokenHash, *found, seen);
    }
    return found;
}

void SqliteStore::setDisplayName(const std::string& playerId, const std::string& displayName) {
    impl_->write([&](Connection& c) {
        c.prepare("UPDATE players SET display_name = ?2 WHERE id = ?1")
            .bind(1, playerId)
            .bind(2, displayName)
            .run();
        impl_->sessions.forgetPlayer(playerId);  // they name the player
        // Under the writer's lock: no write of the player's entries comes in between.
        for (int board : impl_->ranks.boards()) {
            if (auto ranked = rankedRow(c, board, playerId)) {
                impl_->ranks.setRow(board, ranked->first, std::move(ranked->second));
            }
        }
        return 0;
    });
}

bool SqliteStore::playerExists(const std::string& playerId) {
    return impl_->read([&](Connection& c) {
        auto s = c.prepare("SELECT 1 FROM players WHERE id = ?1");
        s.bind(1, playerId);
        return s.step();
    });
}

std::vector<bool> SqliteStore::submitRun(const std::string& playerId, const WritesFor& writesFor,
                                         std::int64_t nowMs) {
    return impl_->write([&](Connection& c) {
        Transaction t(c);
        const std::vector<ScoreWrite> writes = writesFor(raceBests(c, playerId));
        std::vector<bool> improved;
        std::vector<RankMove> moves;
        for (const ScoreWrite& w : writes) {
            RankMove move{w.board,
                          currentKey(c, w.board, playerId),
                          RankKey::of(w.score, nowMs, playerId),
                          {}};
            const bool better = !move.before || w.score > move.before->score;
            improved.push_back(better);
            if (!better) {
                continue;
            }
            c.prepare(
                 "INSERT INTO scores(board, player_id, score, reached_ms) VALUES(?1, ?2, ?3, ?4) "
                 "ON CONFLICT(board, player_id) DO UPDATE SET score = excluded.score, "
                 "reached_ms = excluded.reached_ms")
                .bind(1, std::int64_t{w.board})
                .bind(2, playerId)
                .bind(3, w.score)
                .bind(4, nowMs)
                .run();
            for (const auto& [key, value] : w.data) {
                c.prepare(
                     "INSERT INTO player_data(player_id, key, value) VALUES(?1, ?2, ?3) "
                     "ON CONFLICT(player_id, key) DO UPDATE SET value = excluded.value")
                    .bind(1, playerId)
                    .bind(2, key)
                    .bind(3, value)
                    .run();
            }
            if (auto ranked = rankedRow(c, w.board, playerId)) {
                move.row = std::move(ranked->second);
            }
            moves.push_back(std::move(move));
        }
        t.commit();
        impl_->apply(moves);
        return improved;
    });
}

std::optional<std::int64_t> SqliteStore::score(int board, const std::string& playerId) {
    return impl_->read([&](Connection& c) -> std::optional<std::int64_t> {
        auto s = c.prepare("SELECT score FROM scores WHERE board = ?1 AND player_id = ?2");
        s.bind(1, std::int64_t{board}).bind(2, playerId);
        if (!s.step()) {
            return std::nullopt;
        }
        return s.int64(0);
    });
}

std::vector<Entry> SqliteStore::page(const BoardView& view, std::int64_t start, int count,
                                     const std::optional<std::string>& friendsOf) {
    if (friendsOf) {
        return friendsPage(view, start, count, *friendsOf);
    }
    // The index holds the page: its players in O(log n) and what the page shows of them.
    std::vector<Entry> out;
    for (const RankedEntry& e : impl_->ranks.entries(view.board, start, count)) {
        if (!e.row) {
            continue;  // every entry of this store has its row
        }
        out.push_back(Entry{e.key.playerId(), start + static_cast<std::int64_t>(out.size()),
                            e.row->displayName, e.key.score, e.row->racerName, e.row->date,
                            e.row->reactionTime});
    }
    return out;
}

std::vector<Entry> SqliteStore::friendsPage(const BoardView& view, std::int64_t start, int count,
                                            const std::string& playerId) {
    // A player's friends are few: they are placed among themselves by the ranked index.
    return impl_->read([&](Connection& c) {
        auto s = c.prepare(
            "SELECT s.player_id, p.display_name, s.score, "
            "COALESCE((SELECT value FROM player_data WHERE player_id = s.player_id AND key = ?2), "
            "''), "
            "COALESCE((SELECT value FROM player_data WHERE player_id = s.player_id AND key = ?3), "
            "''), s.reached_ms, "
            "COALESCE((SELECT value FROM player_data WHERE player_id = s.player_id AND key = ?7), "
            "'') "
            "FROM (SELECT player_id, score, reached_ms FROM scores WHERE board = ?1 "
            "AND (player_id = ?6 OR player_id IN "
            "(SELECT friend_id FROM friends WHERE player_id = ?6)) "
            "ORDER BY score DESC, reached_ms, player_id LIMIT ?4 OFFSET ?5) s "
            "JOIN players p ON p.id = s.player_id "
            "ORDER BY s.score DESC, s.reached_ms, s.player_id");
        s.bind(1, std::int64_t{view.board})
            .bind(2, view.racerNameKey)
            .bind(3, view.dateKey)
            .bind(4, std::int64_t{count})
            .bind(5, start)
            .bind(6, playerId)
            .bind(7, view.reactionKey);
        std::vector<Entry> out;
        while (s.step()) {
            out.push_back(readEntry(s, start + static_cast<std::int64_t>(out.size())));
        }
        return out;
    });
}

std::optional<Entry> SqliteStore::entry(const BoardView& view, const std::string& playerId) {
    auto e = impl_->read([&](Connection& c) -> std::optional<std::pair<Entry, RankKey>> {
        auto s = c.prepare(std::string(ENTRY_COLUMNS) + ENTRY_OF_PLAYER);
        s.bind(1, std::int64_t{view.board})
            .bind(2, view.racerNameKey)
            .bind(3, view.dateKey)
            .bind(4, playerId)
            .bind(7, view.reactionKey);
        if (!s.step()) {
            return std::nullopt;
        }
        return std::pair{readEntry(s, 0), RankKey::of(s.int64(2), s.int64(5), playerId)};
    });
    if (!e) {
        return std::nullopt;
    }
    e->first.place = impl_->ranks.placeOf(view.board, e->second);
    return e->first;
}

std::optional<std::string> SqliteStore::playerData(const std::string& playerId,
                                                   const std::string& key) {
    return impl_->read([&](Connection& c) -> std::optional<std::string> {
        auto s = c.prepare("SELECT value FROM player_data WHERE player_id = ?1 AND key = ?2");
        s.bind(1, playerId).bind(2, key);
        if (!s.step()) {
            return std::nullopt;
        }
        return s.text(0);
    });
}

void SqliteStore::addFriend(const std::string& playerId, const std::string& friendId) {
    impl_->write([&](Connection& c) {
        // The primary key covers the pair, so IGNORE drops a repeat. The friend's id is not
        // checked here, and friends() leaves out ids without a player.
        c.prepare("INSERT OR IGNORE INTO friends(player_id, friend_id) VALUES(?1, ?2)")
            .bind(1, playerId)
            .bind(2, friendId)
            .run();
        return 0;
    });
}

std::vector<Player> SqliteStore::friends(const std::string& playerId) {
    return impl_->read([&](Connection& c) {
        // The id settles the order of equal names, so the list comes out the same each time.
        auto s = c.prepare(
            "SELECT p.id, p.display_name FROM friends f JOIN players p ON p.id = f.friend_id "
            "WHERE f.player_id = ?1 ORDER BY p.display_name, p.id");
        s.bind(1, playerId);
        std::vector<Player> out;
        while (s.step()) {
            out.push_back({s.text(0), s.text(1)});
        }
        return out;
    });
}

UnlinkResult SqliteStore::unlinkDevice(const std::string& playerId, const std::string& deviceHash) {
    return impl_->write([&](Connection& c) {
        Transaction t(c);
        std::string owner;
        {
            auto s = c.prepare("SELECT player_id FROM devices WHERE device_hash = ?1");
            s.bind(1, deviceHash);
            if (!s.step()) {
                return UnlinkResult::NotFound;
            }
            owner = s.text(0);
        }
        if (owner != playerId) {
            return UnlinkResult::NotYours;
        }
        c.prepare("DELETE FROM devices WHERE device_hash = ?1").bind(1, deviceHash).run();
        std::vector<std::string> ended;
        {
            auto gone =
                c.prepare("DELETE FROM sessions WHERE device_hash = ?1 RETURNING token_hash");
            gone.bind(1, deviceHash);
            while (gone.step()) {
                ended.push_back(gone.text(0));
            }
        }
        t.commit();
        impl_->forgetEnded(ended);
        return UnlinkResult::Unlinked;
    });
}

void SqliteStore::seed(const std::vector<SeedPlayer>& players, std::int64_t nowMs) {
    impl_->write([&](Connection& c) {
        Transaction t(c);
        std::vector<RankMove> moves;
        for (const SeedPlayer& p : players) {
            moves.push_back(
                {p.board, currentKey(c, p.board, p.id), RankKey::of(p.score, nowMs, p.id), {}});
            c.prepare(
                 "INSERT OR REPLACE INTO players(id, display_name, created_ms) "
                 "VALUES(?1, ?2, ?3)")
                .bind(1, p.id)
                .bind(2, p.displayName)
                .bind(3, nowMs)
                .run();
            c.prepare("INSERT OR REPLACE INTO devices(device_hash, player_id) VALUES(?1, ?2)")
                .bind(1, p.deviceHash)
                .bind(2, p.id)
                .run();
            if (!p.tokenHash.empty()) {
                c.prepare(
                     "INSERT OR REPLACE INTO sessions(token_hash, player_id, device_hash, "
                     "created_ms) VALUES(?1, ?2, ?3, ?4)")
                    .bind(1, p.tokenHash)
                    .bind(2, p.id)
                    .bind(3, p.deviceHash)
                    .bind(4, nowMs)
                    .run();
            }
            c.prepare(
                 "INSERT OR REPLACE INTO scores(board, player_id, score, reached_ms) "
                 "VALUES(?1, ?2, ?3, ?4)")
                .bind(1, std::int64_t{p.board})
                .bind(2, p.id)
                .bind(3, p.score)
                .bind(4, nowMs)
                .run();
            for (const auto& [key, value] : p.data) {
                c.prepare(
                     "INSERT OR REPLACE INTO player_data(player_id, key, value) "
                     "VALUES(?1, ?2, ?3)")
                    .bind(1, p.id)
                    .bind(2, key)
                    .bind(3, value)
                    .run();
            }
        }
        // Seeded players are new: the seeded board is the only one their rows are on.
        for (RankMove& m : moves) {
            if (auto ranked = rankedRow(c, m.board, m.after.playerId())) {
                m.row = std::move(ranked->second);
            }
        }
        t.commit();
        impl_->sessions.forgetAll();  // a seed may give a token to another player
        impl_->apply(moves);
        return 0;
    });
}

}  // namespace board
