#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/leaderboard_store.h"

namespace board {

/// The body of a page answer, {"entries": [entry...]}, written straight into text: a page is
/// the service's most frequent answer, and building a JSON tree for it cost more than reading
/// the page. The text is what nlohmann/json writes for the same entries.
class PageJson {
  public:
    /// With withReactions (a race board's page), each entry also gives its run's reaction in
    /// seconds, null where none is known.
    static std::string entries(const std::vector<Entry>& entries, bool withReactions = false);
    /// text as a JSON string: quoted and escaped; bytes that are not UTF-8 become U+FFFD.
    static void appendString(std::string& out, std::string_view text);
};

}  // namespace board
