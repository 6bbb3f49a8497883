#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace engine {

/// What can still be read from a damaged store file, read without changing it: every row whose
/// key and value read, and the keys whose values do not. A damaged page stops a scan of the
/// table, so the keys are listed from both ends; when neither gets through, the rows behind the
/// damage are read from the file's pages themselves (StorePages).
class StoreSalvage {
  public:
    /// Reads `file` read-only. A file that is not this game's store (by its layout, or by the
    /// mark in its header when SQLite refuses it) gives nothing and !opened.
    static StoreSalvage read(const std::filesystem::path& file);

    /// The file holds this game's table: what it holds could be looked at.
    bool opened = false;
    std::map<std::string, PrefValue, std::less<>> values;
    /// Keys that were listed but whose values do not read (a damaged page, the wrong type).
    std::vector<std::string> lostKeys;
    /// The table could not be read through: rows on its damaged pages may be lost unnamed.
    bool unlisted = false;
    /// Pages the file's header counts that the file does not hold (it was cut short).
    std::uint32_t missingPages = 0;

  private:
    static StoreSalvage readOpened(const std::filesystem::path& file);
    /// Adds the rows StorePages finds that the table's scans did not reach.
    void addPages(std::string_view bytes);
};

}  // namespace engine
