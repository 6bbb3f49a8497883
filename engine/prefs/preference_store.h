#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Log;
class StoreSalvage;
struct StoreReading;

/// A stored value: an int, a single-precision float or a (UTF-8) string.
using PrefValue = std::variant<int, float, std::string>;

/// "int", "float" or "string": the type column of the store and the dump's "type".
std::string_view prefTypeName(const PrefValue& value);

/// The store cannot be opened or cannot be written; what() says which file and why.
class PreferenceStoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The preference store: typed key/value pairs in a SQLite file (WAL, synchronous=NORMAL).
/// Reads and writes go to an in-memory copy, so a write is visible to the next read at once;
/// commit() saves the writes made since the last commit in one transaction (the frame loop
/// calls it at the end of every frame, close() and the destructor on exit). A crash loses at
/// most the writes not yet committed and never damages the file. Single-threaded.
class PreferenceStore {
  public:
    /// The store's file name inside the data directory.
    static constexpr const char* FILE_NAME = "prefs.sqlite3";

    /// Opens the store file, creating it if absent. A row whose value does not read as its type
    /// is logged, left in the file and not loaded. A file that is not a sound store is moved
    /// aside to "<file>.corrupt-YYYYMMDD-HHMMSS" (local time) and kept there as it was, and a
    /// new store is started: one that opens but holds unreadable rows (a damaged page) gets
    /// every row that still reads, and each lost key is logged; one that does not open at all
    /// (garbage, another program's database) starts empty. Throws PreferenceStoreError if the
    /// file cannot be opened or written (e.g. its directory is missing or read-only). log may
    /// be null (messages then go to stderr); it must outlive the store.
    explicit PreferenceStore(const std::filesystem::path& file, Log* log = nullptr);
    /// Looks at an existing store file without changing it or anything beside it: never moves,
    /// creates or salvages. The reading holds every value that reads (for a damaged file, what
    /// the salvage above would keep) and names each fault found. Throws PreferenceStoreError
    /// when the file cannot be read at all (missing, no permission).
    static StoreReading openReadOnly(const std::filesystem::path& file, Log* log = nullptr);
    /// A store that keeps its values in memory only, for tests.
    static PreferenceStore inMemory(Log* log = nullptr);

    ~PreferenceStore();
    PreferenceStore(PreferenceStore&&) noexcept;
    PreferenceStore& operator=(PreferenceStore&&) noexcept;
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The stored int, or defaultValue if the key is absent or holds another type.
    int getInt(std::string_view key, int defaultValue = 0) const;
    /// The stored float, or defaultValue if the key is absent or holds another type.
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    /// The stored string, or defaultValue if the key is absent or holds another type.
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    /// Each set replaces whatever the key held, whatever its type.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void set(std::string_view key, PrefValue value);

    /// True when the key holds a value of any type.
    bool hasKey(std::string_view key) const;
    /// Removes the key (nothing happens if it is absent).
    void deleteKey(std::string_view key);
    /// Removes every key.
    void deleteAll();

    /// Every key, sorted by byte value.
    std::vector<std::string> keys() const;
    /// The value of a key with its type, or null if absent. Valid until the next write.
    const PrefValue* find(std::string_view key) const;

    /// Saves the writes since the last commit in one transaction; nothing to save costs
    /// nothing. On failure (disk full, I/O error) the writes stay pending for the next commit
    /// and the failure is logged once; returns whether everything is on disk.
    bool commit();
    /// True when some write has not been committed yet.
    bool hasPendingWrites() const;
    /// Commits and closes the file; the store keeps answering reads from memory afterwards,
    /// later writes are not saved. Called by the destructor.
    void close();

    /// The store's file (empty for an in-memory store).
    const std::filesystem::path& file() const;

  private:
    struct ReadOnlyTag {};
    PreferenceStore(const std::filesystem::path& file, Log* log, ReadOnlyTag);
    /// Moves the damaged file aside and starts the new store with what can be read from it.
    void salvage(const std::string& damage);
    /// One line for each loss a salvage met.
    static std::vector<std::string> lossLines(const StoreSalvage& salvaged);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// What a look at a store file found (PreferenceStore::openReadOnly).
struct StoreReading {
    /// Every value that reads; its writes are never saved.
    PreferenceStore store;
    /// One line per fault found, empty for a sound store.
    std::vector<std::string> damage;
    /// The file is damaged beyond rows of the wrong type: the game would move it aside and
    /// salvage it.
    bool salvageNeeded = false;
};

}  // namespace engine
