#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// How the store file is read: opened for reading only, and a row's columns (key, type, value)
/// of a SELECT over the prefs table. Shared by the store and by the salvage of a damaged file.
class StoreFile {
  public:
    /// "SPRT": marks a SQLite file as this game's preference store.
    static constexpr int APPLICATION_ID = 0x53505254;

    /// Opens `file` for reading only. Without a WAL beside it the file is opened immutable:
    /// SQLite would otherwise make an empty WAL and its index for a store in WAL mode. With one
    /// (a game running, or a crash) it is opened so that the WAL's writes are read; SQLite then
    /// makes the index if it is missing, which the caller removes after closing (see
    /// indexExists). Returns SQLite's code; *db is set either way.
    static int openReadOnly(const std::filesystem::path& file, sqlite3** db);
    /// Whether the WAL index ("-shm") of `file` exists.
    static bool indexExists(const std::filesystem::path& file);
    /// Removes the WAL index of `file` (nothing happens when there is none).
    static void removeIndex(const std::filesystem::path& file);

    /// A column's bytes as text (empty for NULL).
    static std::string text(sqlite3_stmt* row, int column);
    /// The row's value as its type column says, or nothing when the value does not read as it.
    static std::optional<PrefValue> value(sqlite3_stmt* row);

    /// A value column as SQLite holds it.
    struct Column {
        enum Kind { NUL, INTEGER, REAL, TEXT } kind = NUL;
        std::int64_t integer = 0;
        double real = 0.0;
        std::string text;  // also a blob's bytes
    };
    /// The value of a column under its row's type ("int", "float", "string"), or nothing when
    /// it does not read as that type.
    static std::optional<PrefValue> value(std::string_view type, const Column& column);

    /// The file of `file`'s WAL ("-wal") or of its index ("-shm").
    static std::filesystem::path beside(const std::filesystem::path& file, const char* suffix);
};

}  // namespace engine
