#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace engine {

/// What can still be read from a damaged store file, read without changing it: every row whose
/// key and value read, and the keys whose values do not. A damaged page stops a scan of the
/// table, so the keys are listed from both ends; the rows on the page itself are unlisted.
class StoreSalvage {
  public:
    /// Reads `file` read-only. A file that is not this game's store gives nothing and !opened.
    static StoreSalvage read(const std::filesystem::path& file);

    /// The file holds this game's table: what it holds could be looked at.
    bool opened = false;
    std::map<std::string, PrefValue, std::less<>> values;
    /// Keys that were listed but whose values do not read (a damaged page, the wrong type).
    std::vector<std::string> lostKeys;
    /// Some rows could not even be listed, so their keys are unknown.
    bool unlisted = false;

  private:
    static StoreSalvage readOpened(const std::filesystem::path& file);
};

}  // namespace engine
