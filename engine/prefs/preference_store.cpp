/*
 * Keeps typed preferences in a map in memory and mirrors them into one SQLite table. Opening
 * checks the file and fills the map; reads are answered from the map alone, while changes update
 * it and mark keys that commit() later writes in one transaction. A file found damaged is closed,
 * moved aside under a new name and its readable rows are written into a fresh store. Read-only
 * opening loads the rows, closes the connection again and, on damage, salvages into memory and
 * leaves the file in place. SQLite errors travel inside as SqliteFailure and come out as
 * PreferenceStoreError when opening, or as false from commit().
 */
#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "engine/log/log.h"
#include "engine/prefs/store_file.h"
#include "engine/prefs/store_salvage.h"

namespace engine {
namespace {

constexpr int LAYOUT_VERSION = 1;
// Another process (the store tool) may hold the write lock for a moment. Opening may wait;
// a commit at the end of a frame must not stall the game, so it gives up soon and retries
// next frame.
constexpr int OPEN_BUSY_TIMEOUT_MS = 2000;
constexpr int COMMIT_BUSY_TIMEOUT_MS = 100;

// Runs as one transaction, so an interrupted creation leaves an empty file, which the next opening
// lays out again, and not a table without its application id. `value` has no declared type, so
// SQLite stores what is bound without converting it.
std::string createLayoutSql() {
    return R"sql(
BEGIN IMMEDIATE;
CREATE TABLE prefs (
    key TEXT PRIMARY KEY NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),
    value
) WITHOUT ROWID;
PRAGMA application_id = )sql" +
           std::to_string(StoreFile::APPLICATION_ID) +
           ";\nPRAGMA user_version = " + std::to_string(LAYOUT_VERSION) + ";\nCOMMIT;\n";
}

/// A failed SQLite call: its (extended) result code and a message naming the step.
struct SqliteFailure {
    int code;
    std::string message;
};

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and
// 779 & 0xff is 11, SQLITE_CORRUPT. Only these two codes lead to salvage; a busy or unwritable
// file must not be moved aside.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// A prepared statement, finalized with its owner.
class Statement {
  public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    ~Statement() { sqlite3_finalize(statement_); }
    // The source is left null, and finalizing null does nothing, so the statement is finalized
    // exactly once.
    Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
    // Swapping hands the old statement to `other`. With `upsert = {}` that is a temporary, so the
    // old statement is finalized at the end of that line; closeDatabase relies on this.
    Statement& operator=(Statement&& other) noexcept {
        std::swap(statement_, other.statement_);
        return *this;
    }
    sqlite3_stmt* get() const { return statement_; }

  private:
    sqlite3_stmt* statement_ = nullptr;
};

/// Resets a statement when the step is done: a stepped statement left un-reset pins a read
/// transaction, and the WAL then grows without bound.
class ResetOnExit {
  public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    ~ResetOnExit() {
        sqlite3_reset(statement_);
        // A reset alone keeps the bindings. They are bound as SQLITE_STATIC, pointing into strings
        // of the caller, so they are dropped here before those strings can go away.
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

  private:
    sqlite3_stmt* statement_;
};

/// SQLite's check report on one log line: its lines joined, cut after the first few.
std::string oneLine(const std::string& report) {
    constexpr std::size_t MAX_LENGTH = 300;
    std::string line;
    for (const char c : report) {
        line += c == '\n' ? std::string("; ") : std::string(1, c);
    }
    // The cut counts bytes after joining: a report of 350 becomes its first 300 plus "...", 303 in
    // all.
    return line.size() > MAX_LENGTH ? line.substr(0, MAX_LENGTH) + "..." : line;
}

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// `+=` appends to the file name itself, where `/` would add a path component: "prefs.db" and
// "-wal" give "prefs.db-wal", the name SQLite uses for the log beside its database.
std::filesystem::path withSuffix(const std::filesystem::path& file, const std::string& suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

}  // namespace

// index() picks the entry, so the names must stay in the order of PrefValue's alternatives. They
// must also match the CHECK list in createLayoutSql, or the table refuses the row.
std::string_view prefTypeName(const PrefValue& value) {
    static constexpr std::string_view NAMES[] = {"int", "float", "string"};
    return NAMES[value.index()];
}

struct PreferenceStore::Impl {
    std::filesystem::path file;
    Log* log = nullptr;
    // Null before opening, after closing and in a store opened read-only. commit() then reports
    // false for pending writes, and close() returns at once.
    sqlite3* db = nullptr;
    // Prepared against `db` by openDatabase and finalized by closeDatabase before the connection
    // goes.
    Statement upsert, remove, removeAll, begin, commitTransaction;
    // The transparent comparison lets a string_view be looked up without building a std::string.
    std::map<std::string, PrefValue, std::less<>> values;
    // Keys written since the last commit; a key no longer in `values` was deleted.
    std::set<std::string, std::less<>> dirty;
    bool dirtyAll = false;  // deleteAll since the last commit
    bool failing = false;   // the last commit failed (logged once per run of failures)
    // Keys whose rows opened but whose values do not read as their type.
    std::vector<std::string> unreadableKeys;

    // Releases the connection without committing; pending writes are saved by
    // PreferenceStore::close(). This also frees the connection when a PreferenceStore constructor
    // throws, since the store's own destructor does not run then.
    ~Impl() { closeDatabase(); }

    void report(LogLevel level, const std::string& text) const {
        if (log != nullptr) {
            log->write(level, text);
        } else {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
    }

    // sqlite3_errmsg describes the latest call on the connection, so this has to run before any
    // further SQLite call. Without a connection, only the general text for the code is available.
    [[noreturn]] void fail(int code, std::string_view step) const {
        throw SqliteFailure{code, std::string(step) + ": " +
                                      (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code))};
    }

    void exec(const char* sql, std::string_view step) {
        if (const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            fail(rc, step);
        }
    }

    Statement prepare(const char* sql, std::string_view step) {
        sqlite3_stmt* statement = nullptr;
        if (const int rc =
                sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            rc != SQLITE_OK) {
            fail(rc, step);
        }
        return Statement(statement);
    }

    /// Steps a statement that returns no rows we need.
    void run(sqlite3_stmt* statement, std::string_view step) {
        // If the step fails, fail() builds its message before unwinding reaches this reset, so the
        // error text is still that of the step.
        ResetOnExit reset(statement);
        if (const int rc = sqlite3_step(statement); rc != SQLITE_DONE && rc != SQLITE_ROW) {
            fail(rc, step);
        }
    }

    /// The first column of the first row of a one-off query, as text.
    std::string queryText(const char* sql, std::string_view step) {
        Statement statement = prepare(sql, step);
        // Declared after `statement`, so it is destroyed first: the reset happens before the
        // finalize. The returned text is already a std::string by then.
        ResetOnExit reset(statement.get());
        const int rc = sqlite3_step(statement.get());
        if (rc == SQLITE_DONE) {
            return {};
        }
        if (rc != SQLITE_ROW) {
            fail(rc, step);
        }
        return StoreFile::text(statement.get(), 0);
    }

    /// Opens the file for the store; read-only, it only reads the rows and closes again.
    void openDatabase(bool readOnly = false) {
        // An empty path selects a private in-memory database, which vanishes when the connection
        // closes.
        const std::string name = file.empty() ? ":memory:" : file.string();
        const int rc = readOnly
                           ? StoreFile::openReadOnly(file, &db)
                           : sqlite3_open_v2(name.c_str(), &db,
                                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // A failed open usually still yields a connection handle, which carries the message used
        // here; whoever catches the failure must call closeDatabase to release it.
        if (rc != SQLITE_OK) {
            fail(rc, "open");
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, OPEN_BUSY_TIMEOUT_MS);

        // Only reads until the file is known to be ours, so a foreign file is moved aside as
        // it was. The first read of a file that is not a database fails with SQLITE_NOTADB.
        if (const std::string check = queryText("PRAGMA quick_check", "check"); check != "ok") {
            // quick_check reports problems as result rows and not as an error code, so they are
            // turned into a damage code here to reach the salvage path.
            throw SqliteFailure{SQLITE_CORRUPT, "check: " + oneLine(check)};
        }
        // No schema entries means a new or zero-length file: there is no layout to check or rows
        // to load, and a writable opening creates the table below.
        const bool empty = queryText("SELECT count(*) FROM sqlite_schema", "read layout") == "0";
        if (!empty) {
            checkLayout();
        }
        // Leaves before the WAL switch, the layout creation and the trial transaction, all of
        // which would write. The loaded values stay in the map after the connection is closed.
        if (readOnly) {
            if (!empty) {
                loadValues();
            }
            closeDatabase();
            return;
        }
        const std::string journal = queryText("PRAGMA journal_mode = WAL", "switch to WAL");
        if (!file.empty() && journal != "wal") {
            fail(SQLITE_CANTOPEN, "switch to WAL (the journal stayed '" + journal + "')");
        }
        // With WAL, NORMAL does not sync the log at every commit, which keeps commits short. A
        // power loss may undo the last commits but does not corrupt the database.
        exec("PRAGMA synchronous = NORMAL", "set synchronous");
        if (empty) {
            exec(createLayoutSql().c_str(), "create layout");
        }
        // Preparing resolves table and column names, so these statements can only be made once the
        // layout exists.
        upsert = prepare(
            "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
            "prepare");
        remove = prepare("DELETE FROM prefs WHERE key = ?1", "prepare");
        removeAll = prepare("DELETE FROM prefs", "prepare");
        // IMMEDIATE takes the write lock: a store that cannot be written fails now, not later.
        begin = prepare("BEGIN IMMEDIATE", "prepare");
        commitTransaction = prepare("COMMIT", "prepare");
        run(begin.get(), "write");
        run(commitTransaction.get(), "write");
        loadValues();
        // Lowered last, so that the checks, the trial transaction and the loading above still had
        // the long wait.
        sqlite3_busy_timeout(db, COMMIT_BUSY_TIMEOUT_MS);
    }

    /// Throws a damage failure unless the file is a preference store this code can read.
    void checkLayout() {
        // A foreign database gets a damage code on purpose: the caller then moves it aside instead
        // of adding a table to it.
        if (queryText("PRAGMA application_id", "read layout") !=
            std::to_string(StoreFile::APPLICATION_ID)) {
            throw SqliteFailure{SQLITE_NOTADB, "another program's database"};
        }
        // Preparing is enough to find a missing table or column; no row is read, and the returned
        // statement is finalized at once. The plain SQL error is rethrown as a damage code, since
        // isDamage would not accept it.
        try {
            prepare("SELECT key, type, value FROM prefs LIMIT 0", "read layout");
        } catch (const SqliteFailure& failure) {
            throw SqliteFailure{SQLITE_CORRUPT, "unexpected table layout: " + failure.message};
        }
    }

    void loadValues() {
        const Statement rows = prepare("SELECT key, type, value FROM prefs", "read");
        ResetOnExit reset(rows.get());
        int rc;
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            std::string key = StoreFile::text(rows.get(), 0);
            // A value that does not fit its type is left out of `values`, so lookups give the
            // caller's default, and the key is kept for the warning.
            if (auto value = StoreFile::value(rows.get())) {
                values.insert_or_assign(std::move(key), std::move(*value));
            } else {
                unreadableKeys.push_back(std::move(key));
            }
        }
        // The loop ends on any code but SQLITE_ROW. Only SQLITE_DONE means the whole table was
        // read; otherwise `values` is partial and the caller must clear it.
        if (rc != SQLITE_DONE) {
            fail(rc, "read");
        }
    }

    // Statements go first, because sqlite3_close_v2 keeps a connection alive while any of its
    // statements remain. Calling this again is harmless: finalizing or closing null does nothing.
    void closeDatabase() {
        upsert = {};
        remove = {};
        removeAll = {};
        begin = {};
        commitTransaction = {};
        sqlite3_close_v2(db);
        db = nullptr;
    }

    void writePending() {
        // Outside the try block: if the transaction never began, there is nothing to roll back.
        run(begin.get(), "begin");
        try {
            // Must precede the loop over `dirty`. After deleteAll() and then setInt("a", 1), the
            // table is emptied first and "a" inserted afterwards; the other order would lose "a".
            if (dirtyAll) {
                run(removeAll.get(), "delete all");
            }
            for (const std::string& key : dirty) {
                if (auto found = values.find(key); found != values.end()) {
                    writeValue(key, found->second);
                } else {
                    sqlite3_bind_text(remove.get(), 1, key.data(), static_cast<int>(key.size()),
                                      SQLITE_STATIC);
                    run(remove.get(), "delete");
                }
            }
            run(commitTransaction.get(), "commit");
        } catch (const SqliteFailure&) {
            // Its result is ignored because SQLite may already have rolled back by itself.
            // `failure` was built earlier, so the rethrown message is still that of the failed
            // step. The dirty marks are untouched, and a retry writes everything again.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void writeValue(const std::string& key, const PrefValue& value) {
        sqlite3_stmt* statement = upsert.get();
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const std::string_view type = prefTypeName(value);
        sqlite3_bind_text(statement, 2, type.data(), static_cast<int>(type.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(statement, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            // NaN would become NULL anyway; say so explicitly.
            if (std::isnan(*f)) {
                sqlite3_bind_null(statement, 3);
            } else {
                // Widening a float to double is exact, so no precision is lost on the way into the
                // table.
                sqlite3_bind_double(statement, 3, static_cast<double>(*f));
            }
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(statement, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        run(statement, "write");
    }

    void markDirty(std::string_view key) {
        // Looking first avoids building a string for a key that is already marked, as when one key
        // is set many times between commits.
        if (dirty.find(key) == dirty.end()) {
            dirty.emplace(key);
        }
    }
};

namespace {

/// Moves a damaged store file (and its WAL) out of the way; returns the new name.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    const std::string stamp = ".corrupt-" + localTimeStamp();
    std::filesystem::path target = withSuffix(file, stamp);
    // The stamp counts whole seconds, so two files moved in the same second would share a name.
    // The second gets "-2", the next "-3", and no earlier copy is overwritten.
    for (int n = 2; std::filesystem::exists(target); ++n) {
        target = withSuffix(file, stamp + "-" + std::to_string(n));
    }
    std::error_code error;
    std::filesystem::rename(file, target, error);
    if (error) {
        throw PreferenceStoreError("cannot move the damaged preference store " + file.string() +
                                   " aside: " + error.message());
    }
    // A leftover WAL belongs to the damaged file; the new store must not replay it.
    if (std::filesystem::exists(withSuffix(file, "-wal"))) {
        // The log keeps matching its database's new name, so SQLite can still find commits that
        // had not yet reached the main file.
        std::filesystem::rename(withSuffix(file, "-wal"), withSuffix(target, "-wal"), error);
    }
    // The "-shm" file is only an index over the log, which SQLite can rebuild, so it is deleted
    // and not moved.
    std::filesystem::remove(withSuffix(file, "-shm"), error);
    return target;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log* log)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = file;
    impl_->log = log;
    try {
        impl_->openDatabase();
        // A row of the wrong type stays in the file untouched; writing its key replaces it.
        for (const std::string& key : impl_->unreadableKeys) {
            impl_->report(LogLevel::warn,
                          "preference store: ignoring the unreadable value of key \"" + key + "\"");
        }
        return;
    } catch (const SqliteFailure& failure) {
        // The connection must be closed before salvage() renames the file under it. Loading may
        // have stopped half way, so the partial values are dropped as well.
        impl_->closeDatabase();
        impl_->values.clear();
        impl_->unreadableKeys.clear();
        if (!isDamage(failure.code)) {
            throw PreferenceStoreError("cannot open the preference store " + file.string() + " (" +
                                       failure.message + ")");
        }
        salvage(failure.message);
    }
}

void PreferenceStore::salvage(const std::string& damage) {
    // The damaged file is kept as it was; what can still be read goes into the new store.
    const std::filesystem::path movedTo = moveAside(impl_->file);
    // Reads the copy under its new name; the old path is now free, so openDatabase below creates
    // an empty store there.
    StoreSalvage salvaged = StoreSalvage::read(movedTo);
    try {
        impl_->openDatabase();
    } catch (const SqliteFailure& failure) {
        impl_->closeDatabase();
        throw PreferenceStoreError("cannot start a new preference store " + impl_->file.string() +
                                   " (" + failure.message + ")");
    }
    const std::string file = impl_->file.string();
    if (!salvaged.opened) {
        impl_->report(LogLevel::error, "the preference store " + file + " is damaged (" + damage +
                                           "); moved it to " + movedTo.string() +
                                           " and started a new, empty store");
        return;
    }
    impl_->report(LogLevel::error, "the preference store " + file + " is damaged (" + damage +
                                       "); moved it to " + movedTo.string() + " and copied its " +
                                       std::to_string(salvaged.values.size()) +
                                       " readable keys into a new store");
    for (const std::string& line : lossLines(salvaged)) {
        impl_->report(LogLevel::error, "preference store: " + line);
    }
    // set() marks each key dirty, so the commit below writes them all in one transaction. Should
    // it fail, they stay marked and a later commit() tries again.
    for (auto& [key, value] : salvaged.values) {
        set(key, std::move(value));
    }
    commit();
}

// Shared by salvage(), which logs the lines, and openReadOnly(), which returns them in `damage`.
// An empty result means that no loss was noticed.
std::vector<std::string> PreferenceStore::lossLines(const StoreSalvage& salvaged) {
    std::vector<std::string> lines;
    for (const std::string& key : salvaged.lostKeys) {
        lines.push_back("the value of key \"" + key + "\" could not be read and is lost");
    }
    if (salvaged.missingPages > 0) {
        lines.push_back("the file ends " + std::to_string(salvaged.missingPages) +
                        " pages short of the length its header gives");
    }
    if (salvaged.unlisted) {
        lines.emplace_back(
            "the table could not be read through; rows on its damaged pages may be lost unnamed");
    }
    return lines;
}

StoreReading PreferenceStore::openReadOnly(const std::filesystem::path& file, Log* log) {
    StoreReading reading{PreferenceStore({}, log, ReadOnlyTag{}), {}, false};
    Impl& impl = *reading.store.impl_;
    impl.file = file;
    // Asked before opening, because reading the database may itself create the index. Only one
    // that was not there before is removed afterwards, so an index in use by another process
    // stays.
    const bool hadIndex = StoreFile::indexExists(file);
    try {
        impl.openDatabase(true);
        if (!hadIndex) {
            StoreFile::removeIndex(file);
        }
    } catch (const SqliteFailure& failure) {
        impl.closeDatabase();
        if (!hadIndex) {
            StoreFile::removeIndex(file);
        }
        impl.values.clear();
        if (!isDamage(failure.code)) {
            throw PreferenceStoreError("cannot read the preference store " + file.string() + " (" +
                                       failure.message + ")");
        }
        // What the game's salvage would keep, read without changing the file.
        StoreSalvage salvaged = StoreSalvage::read(file);
        reading.salvageNeeded = true;
        reading.damage.push_back("the preference store " + file.string() + " is damaged (" +
                                 failure.message + ")");
        for (std::string& line : lossLines(salvaged)) {
            reading.damage.push_back(std::move(line));
        }
        // Placed straight into the map and not through set(), so nothing is marked dirty and there
        // are no pending writes.
        impl.values = std::move(salvaged.values);
        return reading;
    }
    for (const std::string& key : impl.unreadableKeys) {
        reading.damage.push_back("the value of key \"" + key + "\" does not read as its type");
    }
    return reading;
}

// Opens nothing: openReadOnly() does that itself, so that damage leads to a report there and not
// to the salvage that moves the file.
PreferenceStore::PreferenceStore(const std::filesystem::path& file, Log* log, ReadOnlyTag)
    : impl_(std::make_unique<Impl>()) {
    impl_->file = file;
    impl_->log = log;
}

PreferenceStore PreferenceStore::inMemory(Log* log) {
    return PreferenceStore({}, log);
}

PreferenceStore::~PreferenceStore() {
    // A moved-from store has no Impl, and close() would dereference it.
    if (impl_) {
        close();
    }
}

PreferenceStore::PreferenceStore(PreferenceStore&&) noexcept = default;

PreferenceStore& PreferenceStore::operator=(PreferenceStore&& other) noexcept {
    if (this != &other) {
        if (impl_) {
            // Saves this store's own pending writes before its Impl is replaced.
            close();
        }
        impl_ = std::move(other.impl_);
    }
    return *this;
}

// The pointer refers into the map: it stays valid while other keys are added or removed, but not
// once this key is deleted.
const PrefValue* PreferenceStore::find(std::string_view key) const {
    const auto found = impl_->values.find(key);
    return found != impl_->values.end() ? &found->second : nullptr;
}

int PreferenceStore::getInt(std::string_view key, int defaultValue) const {
    const PrefValue* value = find(key);
    // The stored type must match exactly; nothing is converted. A key holding the float 2.0 gives
    // `defaultValue` here, just like a missing key.
    const int* i = value != nullptr ? std::get_if<int>(value) : nullptr;
    return i != nullptr ? *i : defaultValue;
}

float PreferenceStore::getFloat(std::string_view key, float defaultValue) const {
    const PrefValue* value = find(key);
    const float* f = value != nullptr ? std::get_if<float>(value) : nullptr;
    return f != nullptr ? *f : defaultValue;
}

std::string PreferenceStore::getString(std::string_view key, std::string_view defaultValue) const {
    const PrefValue* value = find(key);
    const std::string* s = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return s != nullptr ? *s : std::string(defaultValue);
}

// Replaces a value of any type, so a key can change from int to string. The key is marked even if
// the value is the same as before.
void PreferenceStore::set(std::string_view key, PrefValue value) {
    if (auto found = impl_->values.find(key); found != impl_->values.end()) {
        found->second = std::move(value);
    } else {
        impl_->values.emplace(std::string(key), std::move(value));
    }
    impl_->markDirty(key);
}

void PreferenceStore::setInt(std::string_view key, int value) {
    set(key, PrefValue(value));
}

void PreferenceStore::setFloat(std::string_view key, float value) {
    set(key, PrefValue(value));
}

void PreferenceStore::setString(std::string_view key, std::string_view value) {
    set(key, PrefValue(std::string(value)));
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return find(key) != nullptr;
}

void PreferenceStore::deleteKey(std::string_view key) {
    if (auto found = impl_->values.find(key); found != impl_->values.end()) {
        impl_->values.erase(found);
        impl_->markDirty(key);
    }
}

void PreferenceStore::deleteAll() {
    impl_->values.clear();
    // Earlier marks are covered by emptying the table. Keys set after this call are marked anew
    // and written after the delete.
    impl_->dirty.clear();
    impl_->dirtyAll = true;
}

std::vector<std::string> PreferenceStore::keys() const {
    std::vector<std::string> keys;
    keys.reserve(impl_->values.size());
    for (const auto& [key, value] : impl_->values) {
        keys.push_back(key);
    }
    return keys;
}

bool PreferenceStore::commit() {
    Impl& impl = *impl_;
    // Comes before the connection test, so a closed store with nothing to save still reports
    // success.
    if (!hasPendingWrites()) {
        return true;
    }
    if (impl.db == nullptr) {
        return false;
    }
    try {
        impl.writePending();
    } catch (const SqliteFailure& failure) {
        // `failing` limits the log to one error per run of failures, even if commit() is retried
        // every frame; the first success afterwards logs once and clears it.
        if (!impl.failing) {
            impl.report(LogLevel::error, "cannot save preferences to " + impl.file.string() + " (" +
                                             failure.message + "); keeping " +
                                             std::to_string(impl.dirty.size()) +
                                             " changes to retry");
        }
        impl.failing = true;
        return false;
    }
    // Cleared only after the transaction has gone through; until then the marks are the only
    // record of what the file lacks.
    impl.dirty.clear();
    impl.dirtyAll = false;
    if (impl.failing) {
        impl.report(LogLevel::info, "preferences saved again to " + impl.file.string());
        impl.failing = false;
    }
    return true;
}

bool PreferenceStore::hasPendingWrites() const {
    return !impl_->dirty.empty() || impl_->dirtyAll;
}

// Values remain readable afterwards, and a second call does nothing. Changes made after closing
// stay in memory, and commit() returns false for them.
void PreferenceStore::close() {
    if (impl_->db == nullptr) {
        return;
    }
    commit();
    impl_->closeDatabase();
}

const std::filesystem::path& PreferenceStore::file() const {
    return impl_->file;
}

}  // namespace engine
