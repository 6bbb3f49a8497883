#include "server/postgres_store.h"

#include <spdlog/spdlog.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pqxx/pqxx>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "server/board_keys.h"
#include "server/rank_index.h"
#include "server/session_cache.h"
#include "server/session_token.h"

namespace board {
namespace {

// The schema, one step per version, recorded in schema_version. A shipped step is never
// edited: a change is a new step. Ids sort as bytes (COLLATE "C"), as the rank index sorts
// them. scores.version counts the writes of a row, so that an instance applying notified
// changes can tell an old one from a new one whatever order they reach it in.
constexpr std::array<const char*, 3> MIGRATIONS = {
    R"sql(
CREATE TABLE players(
  id text COLLATE "C" PRIMARY KEY, display_name text NOT NULL, created_ms bigint NOT NULL);
CREATE TABLE devices(device_hash text PRIMARY KEY, player_id text COLLATE "C" NOT NULL);
CREATE TABLE sessions(
  token_hash text PRIMARY KEY, player_id text COLLATE "C" NOT NULL, device_hash text NOT NULL,
  created_ms bigint NOT NULL);
CREATE INDEX sessions_by_device ON sessions(device_hash);
CREATE TABLE scores(
  board integer NOT NULL, player_id text COLLATE "C" NOT NULL, score bigint NOT NULL,
  reached_ms bigint NOT NULL, version bigint NOT NULL, PRIMARY KEY(board, player_id));
CREATE INDEX scores_ranked ON scores(board, score DESC, reached_ms, player_id);
CREATE TABLE player_data(
  player_id text COLLATE "C" NOT NULL, key text NOT NULL, value text NOT NULL,
  PRIMARY KEY(player_id, key));
CREATE TABLE friends(
  player_id text COLLATE "C" NOT NULL, friend_id text COLLATE "C" NOT NULL,
  PRIMARY KEY(player_id, friend_id));
)sql",
    // 2: renames are counted, so that instances apply them in order.
    "ALTER TABLE players ADD COLUMN name_version bigint NOT NULL DEFAULT 0",
    // 3: stored runs (tens of kilobytes of text each) compressed with lz4 where the server has
    // it: with the default method compressing them took half of the database's time under
    // uploads. Only values written from now on; a server without lz4 keeps the default.
    R"sql(
DO $$ BEGIN
  EXECUTE 'ALTER TABLE player_data ALTER COLUMN value SET COMPRESSION lz4';
EXCEPTION WHEN feature_not_supported OR syntax_error OR invalid_parameter_value THEN
  RAISE NOTICE 'lz4 is not available: player data keeps the default compression';
END $$
)sql",
};

/// Every instance listens here. A payload is a JSON array: ["s", board, version, score,
/// reached_ms, player_id, display_name, name_version, racer_name, date, reaction] for an entry
/// written,
/// ["n", player_id, display_name, name_version] for a rename, ["x", token_hash] for a session
/// that ended; or "*:" and the writing instance's id after a bulk write (every other listener
/// reloads once such writes have stopped for a while).
constexpr const char* CHANNEL = "sprint_board_scores";
/// Held while a schema is brought up to date, so instances starting together migrate once.
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(5350524954)";

/// An entry's columns: player id, display name, score, racer name, date, reached_ms, reaction.
constexpr const char* ENTRY_COLUMNS =
    "SELECT s.player_id, p.display_name, s.score, COALESCE(rn.value, ''), "
    "COALESCE(d.value, ''), s.reached_ms, COALESCE(rt.value, '') ";
/// An entry as the rank index holds it: the entry's columns, then version and name_version.
constexpr const char* RANKED_COLUMNS =
    "SELECT s.player_id, p.display_name, s.score, COALESCE(rn.value, ''), "
    "COALESCE(d.value, ''), s.reached_ms, COALESCE(rt.value, ''), s.version, p.name_version ";

/// Scores with their players and the racer name, date and reaction data of their board, whose
/// keys are $2, $3 and $4 unless given.
std::string entryFrom(const std::string& racerNameKey = "$2", const std::string& dateKey = "$3",
                      const std::string& reactionKey = "$4") {
    return "FROM scores s JOIN players p ON p.id = s.player_id "
           "LEFT JOIN player_data rn ON rn.player_id = s.player_id AND rn.key = " +
           racerNameKey +
           " LEFT JOIN player_data d ON d.player_id = s.player_id AND d.key = " + dateKey +
           " LEFT JOIN player_data rt ON rt.player_id = s.player_id AND rt.key = " + reactionKey +
           " ";
}

constexpr const char* NOW_MS = "(extract(epoch FROM clock_timestamp()) * 1000)::bigint";

const std::vector<std::pair<const char*, std::string>>& statements() {
    static const std::string entryColumns = std::string(ENTRY_COLUMNS) + entryFrom();
    static const std::string rankedFrom = entryFrom();
    static const std::string rankedColumns = std::string(RANKED_COLUMNS);
    static const std::vector<std::pair<const char*, std::string>> all = {
        {"device_player", "SELECT player_id FROM devices WHERE device_hash = $1 FOR UPDATE"},
        {"insert_device",
         "INSERT INTO devices(device_hash, player_id) VALUES($1, $2) ON CONFLICT DO NOTHING "
         "RETURNING player_id"},
        {"insert_player", std::string("INSERT INTO players(id, display_name, created_ms) "
                                      "VALUES($1, $2, ") +
                              NOW_MS + ")"},
        // created_ms rises strictly per device (its row is locked), so the newest sessions
        // are always told apart.
        {"insert_session",
         std::string("INSERT INTO sessions(token_hash, player_id, device_hash, created_ms) "
                     "VALUES($1, $2, $3, GREATEST(") +
             NOW_MS +
             ", (SELECT COALESCE(MAX(created_ms) + 1, 0) FROM sessions WHERE device_hash = "
             "$3)))"},
        // Sessions that end are notified: instances forget them.
        {"prune_sessions",
         std::string("WITH gone AS (DELETE FROM sessions WHERE device_hash = $1 AND token_hash "
                     "NOT IN (SELECT token_hash FROM sessions WHERE device_hash = $1 "
                     "ORDER BY created_ms DESC LIMIT $2) RETURNING token_hash) "
                     "SELECT token_hash, pg_notify('") +
             CHANNEL + "', json_build_array('x', token_hash)::text) FROM gone"},
        {"player", "SELECT id, display_name FROM players WHERE id = $1"},
        {"session_player",
         "SELECT p.id, p.display_name FROM sessions s JOIN players p ON p.id = s.player_id "
         "WHERE s.token_hash = $1"},
        {"rename",
         std::string("WITH r AS (UPDATE players SET display_name = $2, name_version = "
                     "name_version + 1 WHERE id = $1 RETURNING id, display_name, name_version) "
                     "SELECT name_version, pg_notify('") +
             CHANNEL + "', json_build_array('n', id, display_name, name_version)::text) FROM r"},
        // Only a higher value replaces the best; the row's new version goes out to every
        // instance with the commit.
        {"upsert_score",
         "INSERT INTO scores(board, player_id, score, reached_ms, version) "
         "VALUES($1, $2, $3, $4, 1) ON CONFLICT(board, player_id) DO UPDATE SET "
         "score = excluded.score, reached_ms = excluded.reached_ms, "
         "version = scores.version + 1 WHERE scores.score < excluded.score RETURNING version"},
        // After an entry's score and data are written: the entry as pages show it, and the
        // same to every instance with the commit.
        {"notify_entry",
         rankedColumns + ", pg_notify('" + CHANNEL +
             "', json_build_array('s', s.board, s.version, s.score, s.reached_ms, s.player_id, "
             "p.display_name, p.name_version, COALESCE(rn.value, ''), COALESCE(d.value, ''), "
             "COALESCE(rt.value, ''))::text) " +
             rankedFrom + "WHERE s.board = $1 AND s.player_id = $5"},
        {"upsert_data",
         "INSERT INTO player_data(player_id, key, value) VALUES($1, $2, $3) "
         "ON CONFLICT(player_id, key) DO UPDATE SET value = excluded.value"},
        {"score", "SELECT score FROM scores WHERE board = $1 AND player_id = $2"},
        {"entries", entryColumns + "WHERE s.board = $1 AND s.player_id = ANY($5::text[])"},
        {"ranked_entries",
         rankedColumns + rankedFrom + "WHERE s.board = $1 AND s.player_id = ANY($5::text[])"},
        {"friends_page",
         std::string(ENTRY_COLUMNS) +
             "FROM (SELECT player_id, score, reached_ms FROM "
             "scores WHERE board = $1 AND (player_id = $7 OR player_id IN "
             "(SELECT friend_id FROM friends WHERE player_id = $7)) "
             "ORDER BY score DESC, reached_ms, player_id LIMIT $5 OFFSET $6) s "
             "JOIN players p ON p.id = s.player_id "
             "LEFT JOIN player_data rn ON rn.player_id = s.player_id AND rn.key = $2 "
             "LEFT JOIN player_data d ON d.player_id = s.player_id AND d.key = $3 "
             "LEFT JOIN player_data rt ON rt.player_id = s.player_id AND rt.key = $4 "
             "ORDER BY s.score DESC, s.reached_ms, s.player_id"},
        {"player_data", "SELECT value FROM player_data WHERE player_id = $1 AND key = $2"},
        // Held by an upload's transaction: two uploads of one player work out their points one
        // after the other.
        {"lock_player", "SELECT 1 FROM players WHERE id = $1 FOR UPDATE"},
        // $2 to $5 name the racer-name keys of the four race boards.
        {"race_bests",
         "SELECT s.board, s.score, COALESCE(rn.value, '') FROM scores s LEFT JOIN player_data rn "
         "ON rn.player_id = s.player_id AND rn.key = CASE s.board WHEN 0 THEN $2 WHEN 1 THEN $3 "
         "WHEN 2 THEN $4 ELSE $5 END WHERE s.board IN (0, 1, 2, 3) AND s.player_id = $1 "
         "ORDER BY s.board"},
        {"add_friend",
         "INSERT INTO friends(player_id, friend_id) VALUES($1, $2) ON CONFLICT DO NOTHING"},
        {"friends",
         "SELECT p.id, p.display_name FROM friends f JOIN players p ON p.id = f.friend_id "
         "WHERE f.player_id = $1 ORDER BY p.display_name COLLATE \"C\", p.id"},
        {"delete_device", "DELETE FROM devices WHERE device_hash = $1"},
        {"delete_sessions",
         std::string("WITH gone AS (DELETE FROM sessions WHERE device_hash = $1 RETURNING "
                     "token_hash) SELECT token_hash, pg_notify('") +
             CHANNEL + "', json_build_array('x', token_hash)::text) FROM gone"},
    };
    return all;
}

/// A text[] literal of ids, each quoted, so that no id can change the array's shape.
std::string textArray(const std::vector<std::string>& ids) {
    std::string out = "{";
    for (const std::string& id : ids) {
        if (out.size() > 1) {
            out += ',';
        }
        out += '"';
        for (char ch : id) {
            if (ch == '"' || ch == '\\') {
                out += '\\';
            }
            out += ch;
        }
        out += '"';
    }
    return out + "}";
}

std::string textArray(const std::vector<RankKey>& keys) {
    std::vector<std::string> ids;
    ids.reserve(keys.size());
    for (const RankKey& k : keys) {
        ids.push_back(k.playerId());
    }
    return textArray(ids);
}

Entry readEntry(const pqxx::row& r, std::int64_t place) {
    return Entry{r[0].as<std::string>(),
                 place,
                 r[1].as<std::string>(),
                 r[2].as<std::int64_t>(),
                 r[3].as<std::string>(),
                 r[4].as<std::string>(),
                 storedReaction(r[6].as<std::string>())};
}

/// The key, version and row of an entry read with RANKED_COLUMNS.
struct Ranked {
    RankKey key;
    std::int64_t version = 0;
    std::shared_ptr<const RankRow> row;
};

Ranked rankedOf(const pqxx::row& r) {
    return {RankKey::of(r[2].as<std::int64_t>(), r[5].as<std::int64_t>(), r[0].as<std::string>()),
            r[7].as<std::int64_t>(),
            std::make_shared<const RankRow>(
                RankRow{r[1].as<std::string>(), r[3].as<std::string>(), r[4].as<std::string>(),
                        storedReaction(r[6].as<std::string>()), r[8].as<std::int64_t>()})};
}

std::unique_ptr<pqxx::connection> connect(const std::string& url, bool prepared) {
    auto c = std::make_unique<pqxx::connection>(url);
    if (prepared) {
        for (const auto& [name, sql] : statements()) {
            c->prepare(name, sql);
        }
    }
    return c;
}

void migrate(pqxx::connection& c) {
    pqxx::work w(c);
    w.exec(MIGRATION_LOCK);
    w.exec("CREATE TABLE IF NOT EXISTS schema_version(version integer NOT NULL)");
    const pqxx::result r = w.exec("SELECT version FROM schema_version");
    const int version = r.empty() ? 0 : r[0][0].as<int>();
    const int known = static_cast<int>(MIGRATIONS.size());
    if (version > known) {
        throw std::runtime_error("the leaderboard database has schema version " +
                                 std::to_string(version) + ", newer than this service's " +
                                 std::to_string(known));
    }
    for (int v = version; v < known; ++v) {
        w.exec(MIGRATIONS[static_cast<std::size_t>(v)]);
    }
    w.exec(r.empty() ? "INSERT INTO schema_version VALUES(" + std::to_string(known) + ")"
                     : "UPDATE schema_version SET version = " + std::to_string(known));
    w.commit();
}

/// Connections shared by the requests; one lost is made anew by the next request that needs
/// it.
class Pool {
  public:
    Pool(std::string url, int size) : url_(std::move(url)) {
        for (int i = 0; i < std::max(1, size); ++i) {
            free_.push_back(connect(url_, true));
        }
    }

    template <class F>
    auto with(F&& f) {
        std::unique_ptr<pqxx::connection> c = take();
        struct GiveBack {
            Pool& pool;
            std::unique_ptr<pqxx::connection>& c;
            ~GiveBack() { pool.giveBack(std::move(c)); }
        } giveBack{*this, c};
        try {
            return f(*c);
        } catch (const pqxx::broken_connection&) {
            c.reset();
            throw std::runtime_error("the connection to the leaderboard database was lost");
        }
    }

  private:
    std::unique_ptr<pqxx::connection> take() {
        std::unique_ptr<pqxx::connection> c;
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [&] { return !free_.empty(); });
            c = std::move(free_.back());
            free_.pop_back();
        }
        if (!c || !c->is_open()) {
            try {
                c = connect(url_, true);
            } catch (...) {
                giveBack(nullptr);
                throw;
            }
        }
        return c;
    }

    void giveBack(std::unique_ptr<pqxx::connection> c) {
        {
            std::lock_guard lock(mutex_);
            free_.push_back(std::move(c));
        }
        freed_.notify_one();
    }

    std::string url_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<pqxx::connection>> free_;
};

/// One player's entry on one board, as the versions map knows it.
struct Slot {
    int board = 0;
    std::array<char, RankKey::MAX_ID> id{};
    bool operator==(const Slot&) const = default;
};

struct SlotHash {
    std::size_t operator()(const Slot& s) const {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, s.id.data(), 8);
        std::memcpy(&b, s.id.data() + 8, 8);
        return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ULL) ^
                                          static_cast<std::uint64_t>(s.board));
    }
};

struct Held {
    std::int64_t score = 0;
    std::int64_t reachedMs = 0;
    std::int64_t version = 0;
    /// The row the rank index holds for the entry (shared with it).
    std::shared_ptr<const RankRow> row;
};

/// row with the display name of named, when named's is the newer.
std::shared_ptr<const RankRow> newerName(std::shared_ptr<const RankRow> row,
                                         const std::shared_ptr<const RankRow>& named) {
    if (!row || !named || named->nameVersion <= row->nameVersion) {
        return row;
    }
    RankRow copy = *row;
    copy.displayName = named->displayName;
    copy.nameVersion = named->nameVersion;
    return std::make_shared<const RankRow>(std::move(copy));
}

}  // namespace

struct PostgresStore::Impl {
    std::string url;
    Pool pool;
    RankIndex ranks;
    /// The version of every entry in ranks; guards the order in which changes are applied.
    std::mutex applyMutex;
    std::unordered_map<Slot, Held, SlotHash> held;

    /// Kept current by the notifications of ended sessions and renames; emptied when
    /// notifications may have been lost.
    SessionCache sessions;

    /// Sessions a write of this instance ended: the notifications bring the same, but forgotten
    /// here this instance refuses them at once.
    void forgetEnded(const pqxx::result& ended) {
        for (const pqxx::row& r : ended) {
            sessions.forget(r[0].as<std::string>());
        }
    }

    std::atomic<bool> stopping{false};
    /// Names this instance's bulk writes, whose notifications it passes over (it has applied
    /// them already).
    const std::string instanceId = SessionToken::generate().substr(0, 16);
    /// A bulk write comes in many batches: scores are loaded again once they have stopped
    /// coming for this long, not after every batch.
    static constexpr std::chrono::milliseconds BULK_QUIET{1000};
    /// A bulk write of another instance was notified, last at lastBulkWrite.
    bool reloadWanted = false;
    std::chrono::steady_clock::time_point lastBulkWrite;
    std::unique_ptr<pqxx::connection> listenConnection;
    std::unique_ptr<pqxx::notification_receiver> receiver;
    std::thread listener;

    Impl(std::string u, int connections) : url(std::move(u)), pool(url, connections) {}

    /// Takes a change unless this instance already holds a later one; of the same one, only a
    /// newer name. A name newer than the change's is kept.
    void apply(int board, const Ranked& change) {
        std::lock_guard lock(applyMutex);
        Held& h = held[Slot{board, change.key.id}];
        if (h.version > change.version) {
            return;
        }
        if (h.version == change.version) {
            const auto renamed = newerName(h.row, change.row);
            if (renamed != h.row) {
                ranks.setRow(board, change.key, renamed);
                h.row = renamed;
            }
            return;
        }
        std::optional<RankKey> before;
        if (h.version > 0) {
            before = RankKey{h.score, h.reachedMs, change.key.id};
        }
        const auto row = newerName(change.row, h.row);
        ranks.replace(board, before, change.key, row);
        h = Held{change.key.score, change.key.reachedMs, change.version, row};
    }

    /// A rename reaches every entry of the player that holds an older name, and the player's
    /// cached sessions (they name the player).
    void rename(const std::string& playerId, const std::string& name, std::int64_t nameVersion) {
        sessions.forgetPlayer(playerId);
        const RankKey id = RankKey::of(0, 0, playerId);
        const auto named =
            std::make_shared<const RankRow>(RankRow{name, "", "", std::nullopt, nameVersion});
        std::lock_guard lock(applyMutex);
        for (int board : ranks.boards()) {
            const auto it = held.find(Slot{board, id.id});
            if (it == held.end() || it->second.version == 0) {
                continue;
            }
            Held& h = it->second;
            const auto renamed = newerName(h.row, named);
            if (renamed != h.row) {
                ranks.setRow(board, RankKey{h.score, h.reachedMs, id.id}, renamed);
                h.row = renamed;
            }
        }
    }

    /// Applies every stored entry (older than what is held is skipped, so this can run while
    /// changes arrive). Scores are never deleted, so nothing held can be missing here.
    void load(pqxx::connection& c) {
        constexpr int BATCH = 50'000;
        pqxx::read_transaction t(c);
        std::vector<int> boards;
        for (const pqxx::row& r : t.exec("SELECT DISTINCT board FROM scores")) {
            boards.push_back(r[0].as<int>());
        }
        for (int board : boards) {
            const BoardView view = BoardKeys::view(board);
            // One cursor per board: its join runs once and its rows arrive a batch at a time.
            // (Batches of their own queries, each after the last id, made every one of them
            // join from the first player again: a million players took minutes.)
            pqxx::icursorstream rows(
                t,
                std::string(RANKED_COLUMNS) +
                    entryFrom(t.quote(view.racerNameKey), t.quote(view.dateKey),
                              t.quote(view.reactionKey)) +
                    "WHERE s.board = " + std::to_string(board),
                "ranks", BATCH);
            pqxx::result batch;
            while (rows >> batch) {
                for (const pqxx::row& r : batch) {
                    apply(board, rankedOf(r));
                }
            }
        }
    }

    /// The entries of a seeded batch, as the store now holds them.
    void applySeeded(pqxx::connection& c, const std::vector<SeedPlayer>& players) {
        std::unordered_map<int, std::vector<std::string>> idsByBoard;
        for (const SeedPlayer& p : players) {
            idsByBoard[p.board].push_back(p.id);
        }
        pqxx::nontransaction n(c);
        for (const auto& [board, ids] : idsByBoard) {
            const BoardView view = BoardKeys::view(board);
            for (const pqxx::row& r :
                 n.exec_prepared("ranked_entries", board, view.racerNameKey, view.dateKey,
                                 view.reactionKey, textArray(ids))) {
                apply(board, rankedOf(r));
            }
        }
    }

    void notified(const std::string& payload) {
        if (payload.starts_with("*")) {
            if (payload != "*:" + instanceId) {
                reloadWanted = true;
                lastBulkWrite = std::chrono::steady_clock::now();
            }
            return;
        }
        try {
            const nlohmann::json a = nlohmann::json::parse(payload);
            const std::string kind = a.at(0).get<std::string>();
            if (kind == "s" && a.size() == 11) {
                const auto id = a[5].get<std::string>();
                apply(a[1].get<int>(),
                      Ranked{RankKey::of(a[3].get<std::int64_t>(), a[4].get<std::int64_t>(), id),
                             a[2].get<std::int64_t>(),
                             std::make_shared<const RankRow>(RankRow{
                                 a[6].get<std::string>(), a[8].get<std::string>(),
                                 a[9].get<std::string>(), storedReaction(a[10].get<std::string>()),
                                 a[7].get<std::int64_t>()})});
                return;
            }
            if (kind == "n" && a.size() == 4) {
                rename(a[1].get<std::string>(), a[2].get<std::string>(), a[3].get<std::int64_t>());
                return;
            }
            if (kind == "x" && a.size() == 2) {
                sessions.forget(a[1].get<std::string>());
                return;
            }
        } catch (const std::exception&) {
            // fall through to the warning
        }
        spdlog::warn("leaderboard store: an unreadable notification was ignored");
    }

    /// LISTEN first, then load: every change committed after the load's snapshot is notified.
    void openListener() {
        struct Receiver : pqxx::notification_receiver {
            Receiver(pqxx::connection_base& c, Impl& i)
                : pqxx::notification_receiver(c, CHANNEL), impl(i) {}
            void operator()(const std::string& payload, int) override { impl.notified(payload); }
            Impl& impl;
        };
        listenConnection = connect(url, false);
        {
            pqxx::nontransaction n(*listenConnection);
            n.exec("SET application_name = 'sprint-board listener'");
        }
        receiver = std::make_unique<Receiver>(*listenConnection, *this);
        // What happened while no one listened is unknown: sessions are looked up anew.
        sessions.forgetAll();
        load(*listenConnection);
    }

    void closeListener() {
        receiver.reset();
        listenConnection.reset();
    }

    void listen() {
        while (!stopping) {
            try {
                if (!listenConnection) {
                    openListener();
                }
                listenConnection->await_notification(0, 200'000);
                if (reloadWanted &&
                    std::chrono::steady_clock::now() - lastBulkWrite >= BULK_QUIET) {
                    reloadWanted = false;
                    load(*listenConnection);
                }
            } catch (const std::exception& e) {
                spdlog::warn("leaderboard store: score notifications lost ({}); reconnecting",
                             e.what());
                closeListener();
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
    }
};

PostgresStore::PostgresStore(const std::string& url, int connections) {
    try {
        {
            auto c = connect(url, false);
            migrate(*c);
        }
        impl_ = std::make_unique<Impl>(url, connections);
        impl_->openListener();
    } catch (const pqxx::failure& e) {
        throw std::runtime_error(std::string("cannot open the leaderboard database: ") + e.what());
    }
    impl_->listener = std::thread([this] { impl_->listen(); });
}

PostgresStore::~PostgresStore() {
    impl_->stopping = true;
    if (impl_->listener.joinable()) {
        impl_->listener.join();
    }
    impl_->closeListener();
}

int PostgresStore::schemaVersion() {
    return static_cast<int>(MIGRATIONS.size());
}

bool PostgresStore::isUrl(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

Player PostgresStore::signIn(const std::string& deviceHash, const std::string& tokenHash,
                             const std::string& newPlayerId, const std::string& newDisplayName) {
    return impl_->pool.with([&](pqxx::connection& c) {
        pqxx::work w(c);
        std::string playerId;
        if (auto r = w.exec_prepared("device_player", deviceHash); !r.empty()) {
            playerId = r[0][0].as<std::string>();
        } else if (!w.exec_prepared("insert_device", deviceHash, newPlayerId).empty()) {
            playerId = newPlayerId;
            w.exec_prepared("insert_player", newPlayerId, newDisplayName);
        } else {
            // Another sign-in of this new device committed first: use its player.
            playerId = w.exec_prepared1("device_player", deviceHash)[0].as<std::string>();
        }
        w.exec_prepared("insert_session", tokenHash, playerId, deviceHash);
        const pqxx::result pruned =
            w.exec_prepared("prune_sessions", deviceHash, MAX_SESSIONS_PER_DEVICE);
        const pqxx::row p = w.exec_prepared1("player", playerId);
        w.commit();
        impl_->forgetEnded(pruned);
        return Player{p[0].as<std::string>(), p[1].as<std::string>()};
    });
}

// Pages of boards come from the rank index, which holds every entry with its row (the
// database is asked only should a row be missing).
bool PostgresStore::pageFromMemory(const std::string& tokenHash) {
    return impl_->sessions.holds(tokenHash);
}

std::optional<Player> PostgresStore::playerForSession(const std::string& tokenHash) {
    std::uint64_t seen = 0;
    if (auto cached = impl_->sessions.find(tokenHash, seen)) {
        return cached;
    }
    auto found = impl_->pool.with([&](pqxx::connection& c) -> std::optional<Player> {
        pqxx::nontransaction n(c);
        const pqxx::result r = n.exec_prepared("session_player", tokenHash);
        if (r.empty()) {
            return std::nullopt;
        }
        return Player{r[0][0].as<std::string>(), r[0][1].as<std::string>()};
    });
    if (found) {
        impl_->sessions.remember(tokenHash, *found, seen);
    }
    return found;
}

void PostgresStore::setDisplayName(const std::string& playerId, const std::string& displayName) {
    const pqxx::result r = impl_->pool.with([&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        return n.exec_prepared("rename", playerId, displayName);
    });
    // As with scores: the notification brings it back; applied now, the next page shows it.
    if (!r.empty()) {
        impl_->rename(playerId, displayName, r[0][0].as<std::int64_t>());
    }
}

bool PostgresStore::playerExists(const std::string& playerId) {
    return impl_->pool.with([&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        return !n.exec_prepared("player", playerId).empty();
    });
}

std::vector<bool> PostgresStore::submitRun(const std::string& playerId, const WritesFor& writesFor,
                                           std::int64_t nowMs) {
    struct Applied {
        int board;
        Ranked change;
    };
    std::vector<Applied> applied;
    auto improved = impl_->pool.with([&](pqxx::connection& c) {
        applied.clear();
        std::vector<bool> better;
        pqxx::work w(c);
        w.exec_prepared("lock_player", playerId);
        std::vector<RaceBest> bests;
        for (const pqxx::row& r :
             w.exec_prepared("race_bests", playerId, BoardKeys::view(0).racerNameKey,
                             BoardKeys::view(1).racerNameKey, BoardKeys::view(2).racerNameKey,
                             BoardKeys::view(3).racerNameKey)) {
            bests.push_back({r[0].as<int>(), r[1].as<std::int64_t>(), r[2].as<std::string>()});
        }
        for (const ScoreWrite& s : writesFor(bests)) {
            const pqxx::result r =
                w.exec_prepared("upsert_score", s.board, playerId, s.score, nowMs);
            better.push_back(!r.empty());
            if (r.empty()) {
                continue;
            }
            for (const auto& [key, value] : s.data) {
                w.exec_prepared("upsert_data", playerId, key, value);
            }
            const BoardView view = BoardKeys::view(s.board);
            const pqxx::row entry = w.exec_prepared1("notify_entry", s.board, view.racerNameKey,
                                                     view.dateKey, view.reactionKey, playerId);
            applied.push_back({s.board, rankedOf(entry)});
        }
        w.commit();
        return better;
    });
    // The notifications bring the same changes back; applying them now lets the writer's own
    // next page show them at once.
    for (const Applied& a : applied) {
        impl_->apply(a.board, a.change);
    }
    return improved;
}

std::optional<std::int64_t> PostgresStore::score(int board, const std::string& playerId) {
    return impl_->pool.with([&](pqxx::connection& c) -> std::optional<std::int64_t> {
        pqxx::nontransaction n(c);
        const pqxx::result r = n.exec_prepared("score", board, playerId);
        if (r.empty()) {
            return std::nullopt;
        }
        return r[0][0].as<std::int64_t>();
    });
}

std::vector<Entry> PostgresStore::page(const BoardView& view, std::int64_t start, int count,
                                       const std::optional<std::string>& friendsOf) {
    if (friendsOf) {
        // A player's friends are few: they are placed among themselves by the ranked index.
        return impl_->pool.with([&](pqxx::connection& c) {
            pqxx::nontransaction n(c);
            std::vector<Entry> out;
            for (const pqxx::row& r :
                 n.exec_prepared("friends_page", view.board, view.racerNameKey, view.dateKey,
                                 view.reactionKey, count, start, *friendsOf)) {
                out.push_back(readEntry(r, start + static_cast<std::int64_t>(out.size())));
            }
            return out;
        });
    }
    // The index holds the page: its players in O(log n) and what the page shows of them.
    const std::vector<RankedEntry> ranked = impl_->ranks.entries(view.board, start, count);
    std::vector<RankKey> keys;
    std::vector<Entry> out;
    for (const RankedEntry& e : ranked) {
        keys.push_back(e.key);
        if (e.row) {
            out.push_back(Entry{e.key.playerId(), start + static_cast<std::int64_t>(out.size()),
                                e.row->displayName, e.key.score, e.row->racerName, e.row->date,
                                e.row->reactionTime});
        }
    }
    if (out.size() == ranked.size()) {
        return out;
    }
    // Every held entry has its row; this is only a way out should one not.
    const pqxx::result rows = impl_->pool.with([&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        return n.exec_prepared("entries", view.board, view.racerNameKey, view.dateKey,
                               view.reactionKey, textArray(keys));
    });
    std::unordered_map<std::string, const pqxx::row*> byId;
    std::vector<pqxx::row> kept(rows.begin(), rows.end());
    for (const pqxx::row& r : kept) {
        byId.emplace(r[0].as<std::string>(), &r);
    }
    out.clear();
    for (const RankKey& k : keys) {
        if (auto it = byId.find(k.playerId()); it != byId.end()) {
            out.push_back(readEntry(*it->second, start + static_cast<std::int64_t>(out.size())));
        }
    }
    return out;
}

std::optional<Entry> PostgresStore::entry(const BoardView& view, const std::string& playerId) {
    if (playerId.size() > RankKey::MAX_ID) {
        return std::nullopt;
    }
    const RankKey lookup = RankKey::of(0, 0, playerId);
    auto found = impl_->pool.with([&](pqxx::connection& c) -> std::optional<pqxx::row> {
        pqxx::nontransaction n(c);
        const pqxx::result r = n.exec_prepared("entries", view.board, view.racerNameKey,
                                               view.dateKey, view.reactionKey, textArray({lookup}));
        if (r.empty()) {
            return std::nullopt;
        }
        return r[0];
    });
    if (!found) {
        return std::nullopt;
    }
    Entry e = readEntry(*found, 0);
    e.place = impl_->ranks.placeOf(view.board,
                                   RankKey::of(e.score, (*found)[5].as<std::int64_t>(), playerId));
    return e;
}

std::optional<std::string> PostgresStore::playerData(const std::string& playerId,
                                                     const std::string& key) {
    return impl_->pool.with([&](pqxx::connection& c) -> std::optional<std::string> {
        pqxx::nontransaction n(c);
        const pqxx::result r = n.exec_prepared("player_data", playerId, key);
        if (r.empty()) {
            return std::nullopt;
        }
        return r[0][0].as<std::string>();
    });
}

void PostgresStore::addFriend(const std::string& playerId, const std::string& friendId) {
    impl_->pool.with([&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        n.exec_prepared("add_friend", playerId, friendId);
        return 0;
    });
}

std::vector<Player> PostgresStore::friends(const std::string& playerId) {
    return impl_->pool.with([&](pqxx::connection& c) {
        pqxx::nontransaction n(c);
        std::vector<Player> out;
        for (const pqxx::row& r : n.exec_prepared("friends", playerId)) {
            out.push_back({r[0].as<std::string>(), r[1].as<std::string>()});
        }
        return out;
    });
}

UnlinkResult PostgresStore::unlinkDevice(const std::string& playerId,
                                         const std::string& deviceHash) {
    return impl_->pool.with([&](pqxx::connection& c) {
        pqxx::work w(c);
        const pqxx::result owner = w.exec_prepared("device_player", deviceHash);
        if (owner.empty()) {
            return UnlinkResult::NotFound;
        }
        if (owner[0][0].as<std::string>() != playerId) {
            return UnlinkResult::NotYours;
        }
        w.exec_prepared("delete_device", deviceHash);
        const pqxx::result ended = w.exec_prepared("delete_sessions", deviceHash);
        w.commit();
        impl_->forgetEnded(ended);
        return UnlinkResult::Unlinked;
    });
}

void PostgresStore::seed(const std::vector<SeedPlayer>& players, std::int64_t nowMs) {
    impl_->pool.with([&](pqxx::connection& c) {
        pqxx::work w(c);
        w.exec(
            "CREATE TEMP TABLE seed_players(id text, display_name text, device_hash text, "
            "token_hash text, board integer, score bigint) ON COMMIT DROP");
        w.exec("CREATE TEMP TABLE seed_data(player_id text, key text, value text) ON COMMIT DROP");
        {
            pqxx::stream_to out(w, "seed_players",
                                std::vector<std::string>{"id", "display_name", "device_hash",
                                                         "token_hash", "board", "score"});
            for (const SeedPlayer& p : players) {
                out << std::make_tuple(p.id, p.displayName, p.deviceHash, p.tokenHash, p.board,
                                       p.score);
            }
            out.complete();
        }
        {
            pqxx::stream_to out(w, "seed_data",
                                std::vector<std::string>{"player_id", "key", "value"});
            for (const SeedPlayer& p : players) {
                for (const auto& [key, value] : p.data) {
                    out << std::make_tuple(p.id, key, value);
                }
            }
            out.complete();
        }
        const std::string now = std::to_string(nowMs);
        w.exec("INSERT INTO players(id, display_name, created_ms) SELECT id, display_name, " + now +
               " FROM seed_players ON CONFLICT(id) DO UPDATE SET display_name = "
               "excluded.display_name, name_version = players.name_version + 1");
        w.exec(
            "INSERT INTO devices(device_hash, player_id) SELECT device_hash, id FROM "
            "seed_players ON CONFLICT(device_hash) DO UPDATE SET player_id = excluded.player_id");
        w.exec(
            "INSERT INTO sessions(token_hash, player_id, device_hash, created_ms) SELECT "
            "token_hash, id, device_hash, " +
            now +
            " FROM seed_players WHERE token_hash <> '' ON CONFLICT(token_hash) DO UPDATE SET "
            "player_id = excluded.player_id, device_hash = excluded.device_hash");
        w.exec(
            "INSERT INTO scores(board, player_id, score, reached_ms, version) SELECT board, id, "
            "score, " +
            now +
            ", 1 FROM seed_players ON CONFLICT(board, player_id) DO UPDATE SET score = "
            "excluded.score, reached_ms = excluded.reached_ms, version = scores.version + 1");
        w.exec(
            "INSERT INTO player_data(player_id, key, value) SELECT player_id, key, value FROM "
            "seed_data ON CONFLICT(player_id, key) DO UPDATE SET value = excluded.value");
        w.exec(std::string("SELECT pg_notify('") + CHANNEL + "', " +
               w.quote("*:" + impl_->instanceId) + ")");
        w.commit();
        impl_->applySeeded(c, players);
        return 0;
    });
}

}  // namespace board
