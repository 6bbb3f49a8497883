#pragma once

#include <string>

namespace game {

struct RacerRecord;
struct PathsForEventRecord;

/// The values a racer text may hold: what the game's own operations can produce (the random
/// and default stats, bodies and arm speeds, the catalogue's colours, times of a race that ends,
/// runs of at most 9000 ticks), each finite. A value outside is refused like a text that does
/// not parse, so a damaged or forged record never reaches a racer: a NaN or 1E+30 stat would
/// leave the racer standing and its race without an end.
class RecordRanges {
  public:
    /// Slack on the bounds of drawn values: float rounding of the draws and the seven digits
    /// of the number text, far below any difference a racer would show.
    static constexpr float SLACK = 1e-3f;
    /// Longest time a record may carry: a race the player never finishes has no bound, a day
    /// is beyond any race a person runs.
    static constexpr float MAX_TIME = 24.0f * 60.0f * 60.0f;
    /// Ticks of a recorded run: the recording arrays hold 90 seconds.
    static constexpr int MAX_PATH_LENGTH = 9000;
    /// A lean-lock tick is counted in race ticks of a race of at most MAX_TIME.
    static constexpr int MAX_LEAN_LOCK_TICK = static_cast<int>(MAX_TIME) * 100;
    /// Speeds and heights of a recorded run: far beyond a runner, so only garbage is refused.
    static constexpr float MAX_SPEED = 1000.0f;
    /// Positions along the track: the stadium is a few hundred metres across.
    static constexpr float MAX_POSITION = 10000.0f;
    /// Running styles, clothing meshes and materials: numbers beyond these are not the game's.
    static constexpr int MAX_CATALOGUE_NUMBER = 999;

    /// Why the record's values cannot be a racer's ("field 8 (POWER) is out of range: nan"),
    /// or "" when every value is in range.
    static std::string racerProblem(const RacerRecord& record);
    /// The same for a recorded run ("piece 2 (velMagPath) value 17 is out of range: inf").
    static std::string pathsProblem(const PathsForEventRecord& paths);
};

}  // namespace game
