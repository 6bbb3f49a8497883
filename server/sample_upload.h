#pragma once

#include <string>

namespace board {

/// Well-formed upload packages of believable runs, for seeding load tests and for tests.
class SampleUpload {
  public:
    /// A run of raceEvent (0 to 3) finishing in time seconds at an even pace, by a racer named
    /// racerName, with the two totals as given (-1 for none).
    static std::string package(int raceEvent, float time, const std::string& racerName,
                               int userTotalScore = -1, int racerScore = -1);
    /// The paths-for-event record of an even-paced run: ticks values of speed in each list.
    static std::string evenRun(int ticks, float speed);
    /// A racer record (64 fields) named racerName with the best time of raceEvent set.
    static std::string racerRecord(const std::string& racerName, int raceEvent, float time);
};

}  // namespace board
