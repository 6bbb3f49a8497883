#pragma once

#include <array>

namespace game {

class RacerStore;

/// Turns best times into points: per event, the seconds under the event's zero-point time,
/// squared, times the event's multiplier, truncated; summed over the events with a time.
class ScoreCalculator {
  public:
    /// Zero-point times in seconds, by event id (60m, 100m, 200m, 400m): slower scores 0.
    static constexpr std::array<float, 4> ZERO_POINT_TIMES = {10.7f, 17.0f, 35.5f, 79.0f};
    static constexpr std::array<float, 4> MULTIPLIERS = {68.6f, 24.63f, 5.08f, 1.021f};

    /// The score of four best times (seconds by event id; -1 = no time scores 0).
    static int calculateScore(const std::array<float, 4>& times);
    /// The score of the user's stored best times. The largest float (no best yet) and a time
    /// of 0 or less (an absent key reads as 0) count as no time.
    static int calculateScore_user(const RacerStore& store);
};

}  // namespace game
