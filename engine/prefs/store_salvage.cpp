#include "engine/prefs/store_salvage.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "engine/prefs/store_file.h"
#include "engine/prefs/store_pages.h"

namespace engine {
namespace {

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

bool isOurStore(sqlite3* db) {
    const Statement id = prepare(db, "PRAGMA application_id");
    return id && sqlite3_step(id.get()) == SQLITE_ROW &&
           sqlite3_column_int(id.get(), 0) == StoreFile::APPLICATION_ID &&
           prepare(db, "SELECT key, type, value FROM prefs LIMIT 0") != nullptr;
}

/// Adds the keys of one scan of the table to `keys`, as far as the scan gets; stops where it
/// meets a key already listed (by the scan from the other end). Returns whether it got through.
bool listKeys(sqlite3* db, const char* sql, std::set<std::string>& keys) {
    const Statement scan = prepare(db, sql);
    if (!scan) {
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
        if (!keys.insert(StoreFile::text(scan.get(), 0)).second) {
            return true;
        }
    }
    return rc == SQLITE_DONE;
}

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

StoreSalvage StoreSalvage::read(const std::filesystem::path& file) {
    const bool hadIndex = StoreFile::indexExists(file);
    StoreSalvage salvage = readOpened(file);
    if (!hadIndex) {
        StoreFile::removeIndex(file);
    }
    return salvage;
}

StoreSalvage StoreSalvage::readOpened(const std::filesystem::path& file) {
    StoreSalvage salvage;
    sqlite3* opened = nullptr;
    const int rc = StoreFile::openReadOnly(file, &opened);
    const Database db(opened);
    if (rc != SQLITE_OK || !isOurStore(db.get())) {
        // SQLite refuses some damage outright (a file cut short); its pages may still be ours.
        const std::string bytes = fileBytes(file);
        if (StorePages::applicationId(bytes) == StoreFile::APPLICATION_ID) {
            salvage.opened = true;
            salvage.unlisted = true;
            salvage.addPages(bytes);
        }
        return salvage;
    }
    std::set<std::string> keys;
    if (!listKeys(db.get(), "SELECT key FROM prefs ORDER BY key", keys)) {
        salvage.unlisted = !listKeys(db.get(), "SELECT key FROM prefs ORDER BY key DESC", keys);
    }
    salvage.opened = true;
    // Each row by its key: a value on a damaged overflow page loses that row alone.
    const Statement row = prepare(db.get(), "SELECT key, type, value FROM prefs WHERE key = ?1");
    for (const std::string& key : keys) {
        std::optional<PrefValue> value;
        if (row) {
            sqlite3_bind_text(row.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(row.get()) == SQLITE_ROW) {
                value = StoreFile::value(row.get());
            }
            sqlite3_reset(row.get());
        }
        if (value) {
            salvage.values.emplace(key, std::move(*value));
        } else {
            salvage.lostKeys.push_back(key);
        }
    }
    // Rows behind a damaged page on both paths, or rows a lookup could not reach (it compares
    // with its neighbours' keys, and one may be damaged): read the pages themselves. Only
    // without a WAL, whose newer pages the file's own could contradict.
    std::error_code error;
    if ((salvage.unlisted || !salvage.lostKeys.empty()) &&
        !std::filesystem::exists(StoreFile::beside(file, "-wal"), error)) {
        salvage.addPages(fileBytes(file));
    }
    return salvage;
}

void StoreSalvage::addPages(std::string_view bytes) {
    StorePages pages = StorePages::read(bytes);
    missingPages = pages.missingPages;
    std::set<std::string> lost(lostKeys.begin(), lostKeys.end());
    for (auto& [key, value] : pages.values) {
        if (values.count(key) == 0) {
            lost.erase(key);
            values.emplace(key, std::move(value));
        }
    }
    for (const std::string& key : pages.lostKeys) {
        if (values.count(key) == 0) {
            lost.insert(key);
        }
    }
    lostKeys.assign(lost.begin(), lost.end());
}

}  // namespace engine
