/*
 * Opens a preference file for reading through SQLite and turns its rows into typed values. A row
 * of a statement is first copied into a Column and then judged by value(type, column), which also
 * takes columns built without SQLite, so both ways of reading follow the same rules. The helpers
 * for the -wal and -shm files swallow file system errors.
 */
#include "engine/prefs/store_file.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr int TYPE_COLUMN = 1;
constexpr int VALUE_COLUMN = 2;
/// The largest float, as the double a float is written as.
constexpr double MAX_FLOAT = 3.4028234663852886e38;

/// `file` as a SQLite URI with `query`: every byte but the unreserved ones and "/" escaped.
std::string fileUri(const std::filesystem::path& file, const char* query) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // Unsigned matters here: a byte of 0x80 or more in a signed char would give a negative index
    // into HEX.
    for (const unsigned char c : file.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            // A space (0x20) becomes %20 and a question mark (0x3F) becomes %3F, which keeps a
            // character of the path from starting the query early.
            uri += {'%', HEX[c >> 4], HEX[c & 0xf]};
        }
    }
    return uri + "?" + query;
}

}  // namespace

std::filesystem::path StoreFile::beside(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path result = file;
    // Appends to the whole name, where replace_extension would drop the old extension:
    // prefs.sqlite3 gives prefs.sqlite3-wal.
    result += suffix;
    return result;
}

bool StoreFile::indexExists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(beside(file, "-shm"), error);
}

void StoreFile::removeIndex(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::remove(beside(file, "-shm"), error);
}

int StoreFile::openReadOnly(const std::filesystem::path& file, sqlite3** db) {
    std::error_code error;
    const bool hasWal = std::filesystem::exists(beside(file, "-wal"), error);
    const std::string name = fileUri(file, hasWal ? "mode=ro" : "mode=ro&immutable=1");
    return sqlite3_open_v2(name.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
}

std::string StoreFile::text(sqlite3_stmt* row, int column) {
    // The blob call comes first because it may convert the column, and the byte count must be that
    // of the converted form. A zero-length blob comes back as a null pointer, hence the empty
    // literal.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
    return std::string(bytes != nullptr ? bytes : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
}

std::optional<PrefValue> StoreFile::value(sqlite3_stmt* row) {
    Column column;
    switch (sqlite3_column_type(row, VALUE_COLUMN)) {
        case SQLITE_INTEGER:
            column.kind = Column::INTEGER;
            column.integer = sqlite3_column_int64(row, VALUE_COLUMN);
            break;
        case SQLITE_FLOAT:
            column.kind = Column::REAL;
            column.real = sqlite3_column_double(row, VALUE_COLUMN);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            column.kind = Column::TEXT;
            column.text = text(row, VALUE_COLUMN);
            break;
        default:
            break;
    }
    return value(text(row, TYPE_COLUMN), column);
}

std::optional<PrefValue> StoreFile::value(std::string_view type, const Column& column) {
    if (type == "int" && column.kind == Column::INTEGER) {
        // 2147483648 fits SQLite's 64-bit integer but not an int, so it reads as nothing instead
        // of wrapping.
        if (column.integer >= INT32_MIN && column.integer <= INT32_MAX) {
            return PrefValue(static_cast<int>(column.integer));
        }
    } else if (type == "float" && column.kind == Column::NUL) {
        return PrefValue(std::nanf(""));  // SQLite keeps NaN as NULL
    } else if (type == "float" && (column.kind == Column::REAL || column.kind == Column::INTEGER)) {
        // Written as the double of a float, so converting back is exact.
        const double value =
            column.kind == Column::REAL ? column.real : static_cast<double>(column.integer);
        // Infinities pass and stay infinite; a finite 1e39 is refused, since converting a double
        // beyond float's range is undefined.
        if (!std::isfinite(value) || std::fabs(value) <= MAX_FLOAT) {
            return PrefValue(static_cast<float>(value));
        }
    } else if (type == "string" && column.kind == Column::TEXT) {
        return PrefValue(column.text);
    }
    return std::nullopt;
}

}  // namespace engine
