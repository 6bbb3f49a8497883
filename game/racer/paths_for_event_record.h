#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/racer/record_result.h"

namespace game {

class PlayerAttributes;

/// The paths-for-event record: a racer's recorded run in one race event, as 8 pieces joined by
/// ":" (pathLength, leanLockTick, then the lists velMagPath, velPathY, posPathY, posPathZ,
/// rightInputPath, leftInputPath). Every list value is followed by ",", so a list of n values
/// ends in "," and an empty one is empty: a racer without a run is "0:<leanLockTick>::::::".
struct PathsForEventRecord {
    static constexpr int PIECE_COUNT = 8;
    /// Spare ticks a loaded run gets beyond its length.
    static constexpr int LOAD_SPARE_TICKS = 500;

    int pathLength = 0;
    int leanLockTick = 0;
    std::vector<float> velMagPath, velPathY, posPathY, posPathZ;
    std::vector<int> rightInputPath, leftInputPath;

    bool operator==(const PathsForEventRecord&) const = default;

    /// The first pathLength entries of the racer's six stored arrays. Fails when pathLength is
    /// negative or an array is shorter than pathLength.
    static RecordResult<PathsForEventRecord> fromAttributes(const PlayerAttributes& attributes);
    /// New recording arrays of pathLength + 500 entries, the run in the first pathLength, the
    /// rest (and the five arrays not stored) zero; pathLength and leanLockTick set.
    void applyTo(PlayerAttributes& attributes) const;

    /// The stored text; the lists hold pathLength values each (all six must be that long).
    std::string encode() const;
    /// Reads a stored text. Fails, saying which piece and why, when it has fewer than 8
    /// pieces, pathLength or leanLockTick is not an int, pathLength is negative, a list holds
    /// fewer than pathLength values, or one of its first pathLength values does not parse,
    /// or a value is outside what the game can record (RecordRanges).
    /// Values after the first pathLength of a list are ignored.
    static RecordResult<PathsForEventRecord> decode(std::string_view text);
};

}  // namespace game
