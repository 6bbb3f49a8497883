#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/leaderboard_store.h"

namespace board {

/// An upload package read completely and found plausible.
struct CheckedUpload {
    int raceEvent = 0;
    /// Seconds, as sent.
    float time = 0;
    /// -10000 x seconds, rounded to the nearest integer: higher is faster.
    std::int64_t encodedTime = 0;
    std::string racerName;
    std::string racerData;
    /// -1 when not sent.
    int userTotalScore = -1;
    int racerScore = -1;
    /// Seconds from the gun to the run's first press of a leg; none when it never pressed.
    std::optional<float> reactionTime;

    /// The board values and player data this upload writes, with date as the date text.
    std::vector<ScoreWrite> writes(const std::string& date) const;
};

/// Why an upload was refused: status 400 for a package that does not read, 422 for one that
/// reads but cannot be a real run.
struct UploadRejection {
    int status = 400;
    std::string message;
};

/// Reads an upload package (six fields joined by "#", a 64-field racer record, "&", and a
/// paths-for-event record whose six lists hold exactly pathLength values) and checks that the
/// run could have happened: the time is above the event's floor and below the longest stored
/// race, the recorded speeds are possible, and they cover the event's distance in the time.
class UploadCheck {
  public:
    /// Fastest believable time per event, in seconds (about three quarters of the best bots').
    static constexpr float TIME_FLOOR[4] = {4.5f, 7.0f, 14.0f, 31.0f};
    /// Event distances along a lane, in world units (2 per metre).
    static constexpr float DISTANCE[4] = {120.f, 200.f, 400.f, 800.f};
    /// Races of 90 s or more are never saved, so never sent.
    static constexpr float LONGEST_RACE = 90.f;
    /// Seconds per recorded tick.
    static constexpr float TICK = 0.01f;
    /// Ground speed no runner reaches, in units per second (20 m/s).
    static constexpr float MAX_SPEED = 40.f;
    /// Share of the distance the recorded speeds must cover: the running line is the shortest
    /// way round, so only integration error can make a real run fall short, and never by 5 %.
    static constexpr float MIN_COVERAGE = 0.95f;
    /// Most ticks a recorded run holds.
    static constexpr int MAX_TICKS = 9000;
    /// Highest points value a score board accepts.
    static constexpr int MAX_POINTS = 100'000'000;

    static std::variant<CheckedUpload, UploadRejection> check(std::string_view package);
};

}  // namespace board
