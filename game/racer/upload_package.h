#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/racer/record_result.h"

namespace game {

/// One finished race for the leaderboard: six fields joined by "#" (event id, the racer's best
/// time in that event, racer name, racer data, the user's total score or -1, the racer's score
/// or -1). Built by the leaderboard save, read by the online adapter and the service.
struct UploadPackage {
    static constexpr std::size_t FIELD_COUNT = 6;

    int raceEvent = 0;
    float personalBest = -1;
    std::string racerName;
    /// Racer record, "&", paths-for-event record of raceEvent.
    std::string racerData;
    /// The user's total score when it rose above the stored one, else -1.
    int userTotalScore = -1;
    /// The racer's score when it rose above the stored best racer's, else -1.
    int racerScore = -1;

    bool operator==(const UploadPackage&) const = default;

    /// The sent text; fails when the racer name or the racer data holds a "#".
    RecordResult<std::string> encode() const;
    /// Reads a sent text. Fails when it has any number of fields but six (a "#" inside a text
    /// would move every later field) or a number does not parse.
    static RecordResult<UploadPackage> decode(std::string_view text);
};

}  // namespace game
