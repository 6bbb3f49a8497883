#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/preference_store.h"

namespace engine {

/// The rows of the store's table read straight from the pages of its file, for a file whose
/// table cannot be walked from its root (a damaged or missing page cuts whole subtrees off): each
/// page that looks like one of the table's pages is read on its own. Pages on the free list are
/// left out, as they keep rows that were deleted. The bytes may be anything: a page or cell that
/// does not read is skipped.
class StorePages {
  public:
    /// Reads the file's bytes.
    static StorePages read(std::string_view file);
    /// The application mark in a SQLite file's header, or 0 when `file` has no SQLite header.
    static std::uint32_t applicationId(std::string_view file);

    /// The rows found, by key. A key found on two pages with different values is in `lostKeys`
    /// instead: which one is current cannot be told.
    std::map<std::string, PrefValue, std::less<>> values;
    /// Keys whose rows were found but do not read (the wrong type, a broken overflow chain) or
    /// disagree, sorted.
    std::vector<std::string> lostKeys;
    /// Pages the file's header counts that the file does not hold (it was cut short).
    std::uint32_t missingPages = 0;

  private:
    struct Layout;
    void readPage(std::string_view file, const Layout& layout, std::uint32_t page);
    void keep(std::string key, std::optional<PrefValue> value);

    /// Overflow pages followed so far. A sound file has each page in one chain at most; damage
    /// can loop chains or share them, so the whole read follows at most twice the file's pages.
    std::size_t overflowHops_ = 0;
    /// Keys with a row that does not read, or rows that disagree.
    std::set<std::string, std::less<>> unsure_;
};

}  // namespace engine
