#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The leaderboard page text the adapter hands the game, and the score encoding of the
/// boards. Every entry is followed by ":", its fields are separated by "*": player id, place
/// (0-based), display name, score as stored, racer name, date, and the reaction of the entry's
/// run in seconds ("" when the service has none).
class LeaderboardPage {
  public:
    struct Entry {
        std::string pfid;
        int place = 0;
        std::string displayName;
        /// As stored: minus seconds times 10000 on an event's board, points on a score board.
        long long score = 0;
        std::string racerName;
        std::string date;
        std::string reaction;

        bool operator==(const Entry&) const = default;
    };

    /// Boards 0 to 3 hold times; higher ids hold points.
    static bool isTimeBoard(int board) { return board >= 0 && board <= 3; }
    /// Seconds as a time board stores them: 10.512 becomes -105120 (rounded to the nearest).
    static long long encodeTime(float seconds);
    /// A time board's stored value back in seconds: -98760 becomes 9.876.
    static float decodeTime(long long stored);

    /// The page text of `entries`. A "*" or ":" inside a text field would break the text
    /// apart, so each is replaced by a blank.
    static std::string encode(const std::vector<Entry>& entries);
    /// One text field made safe for the page text (see encode).
    static std::string cleanField(std::string_view text);
};

}  // namespace game
