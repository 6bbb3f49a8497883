#pragma once

#include <string>

namespace game {

/// The date text of leaderboard entries.
class DateGetter {
  public:
    /// The date text put beside an uploaded score: empty.
    static std::string getDate();
};

}  // namespace game
