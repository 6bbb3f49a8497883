#include "game/racer/record_ranges.h"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "game/racer/paths_for_event_record.h"
#include "game/racer/racer_record.h"

namespace game {
namespace {

struct Range {
    float min, max;
    bool contains(float v) const {
        return std::isfinite(v) && v >= min - RecordRanges::SLACK && v <= max + RecordRanges::SLACK;
    }
};

// The body's random draws (setBodyProportions): torso x the mean of two draws in [0.95, 1.05],
// torso y in [0.9, 1.1], torso z = y times [0.8, 1.2], the neck's x a draw in [0.5, 1.5] over
// the torso's x, a length factor k in [0.95, 1.05] on arms and legs. Every default is 1, inside.
constexpr float TORSO_X_MIN = 0.95f, TORSO_X_MAX = 1.05f;
constexpr float TORSO_Y_MIN = 0.9f, TORSO_Y_MAX = 1.1f;
constexpr float TORSO_Z_MIN = 0.9f * 0.8f, TORSO_Z_MAX = 1.1f * 1.2f;
constexpr float NECK_DRAW_MIN = 0.5f, NECK_DRAW_MAX = 1.5f;
constexpr float K_MIN = 0.95f, K_MAX = 1.05f;
constexpr float LEG_MIN = K_MIN * TORSO_X_MIN, LEG_MAX = K_MAX * TORSO_X_MAX;
constexpr Range ONE{1.0f, 1.0f};

/// headX .. feetZ, in record order.
std::array<Range, 18> proportionRanges() {
    const Range leg{LEG_MIN, LEG_MAX};
    // The feet take 2 minus the thigh's previous length factor (1 on a fresh racer).
    const Range feet{2.0f - LEG_MAX, 2.0f - LEG_MIN};
    return {{
        {1.0f / NECK_DRAW_MAX, 1.0f / NECK_DRAW_MIN},  // headX = 1 / the neck's draw
        ONE,
        ONE,
        {NECK_DRAW_MIN / TORSO_X_MAX, NECK_DRAW_MAX / TORSO_X_MIN},
        {1.0f / TORSO_Y_MAX, 1.0f / TORSO_Y_MIN},
        {1.0f / TORSO_Z_MAX, 1.0f / TORSO_Z_MIN},
        {TORSO_X_MIN, TORSO_X_MAX},
        {TORSO_Y_MIN, TORSO_Y_MAX},
        {TORSO_Z_MIN, TORSO_Z_MAX},
        {K_MIN * std::pow(1.0f / TORSO_Y_MAX, 0.75f), K_MAX * std::pow(1.0f / TORSO_Y_MIN, 0.75f)},
        ONE,
        ONE,
        leg,
        ONE,
        ONE,
        feet,
        ONE,
        feet,
    }};
}

// A bot's set-up changes the stats of the racer it runs (replays store them): POWER times the
// difficulty (at most 1) squared and at most 1.1, KNEE_DOMINANCE times 0.9 or 0.95, FITNESS
// times up to 1.05, CRUISE set to 0.55 or 0.8.
constexpr float BOT_POWER_FACTOR_MAX = 1.1f;
constexpr float BOT_KNEE_FACTOR_MIN = 0.9f;
constexpr float BOT_FITNESS_FACTOR_MAX = 1.05f;

/// POWER .. CRUISE: the random stats over leg lengths L of the random bodies and draws r in
/// [0.5, 1] (each formula runs one way in L and in r, so its ends are at the corners), joined
/// with the defaults (POWER 2.8875, TRANSITION_PIVOT_SPEED 200, the rest 1) and a bot's changes.
std::array<Range, 9> statRanges() {
    const float shortLeg = 2.0f - LEG_MAX, longLeg = 2.0f - LEG_MIN;  // 2 - L
    return {{
        {0.0f, 2.8875f * std::sqrt(LEG_MAX) * BOT_POWER_FACTOR_MAX},
        {200.0f, 200.0f},
        {0.95f * std::pow(shortLeg, 0.1f), 1.0f},
        {shortLeg * BOT_KNEE_FACTOR_MIN, longLeg},
        {std::sqrt(shortLeg), std::sqrt(longLeg)},
        {std::pow(0.5f, 0.35f), BOT_FITNESS_FACTOR_MAX},
        {std::sqrt(0.75f), std::sqrt(1.25f)},
        {1.0f, 1.0f},
        {0.5f, 1.0f},
    }};
}

/// A time in seconds, or -1 for none.
bool isTime(float v) {
    return v == -1.0f || (std::isfinite(v) && v >= 0.0f && v <= RecordRanges::MAX_TIME);
}

/// Checks the record's fields in order; the first one out of range is kept.
class FieldCheck {
  public:
    explicit FieldCheck(int firstField) : field_(firstField) {}
    void time(float v) { check(isTime(v), v); }
    void in(const Range& range, float v) { check(range.contains(v), v); }
    void in(int min, int max, int v) { check(v >= min && v <= max, v); }
    void colour(const RacerRecord::Colour& c) {
        const Range unit{0.0f, 1.0f};
        check(unit.contains(c[0]) && unit.contains(c[1]) && unit.contains(c[2]),
              RacerRecord::encodeColour(c));
    }
    void skip() { ++field_; }
    std::string problem() const { return problem_; }

  private:
    template <class T>
    void check(bool ok, T v) {
        if (!ok && problem_.empty()) {
            problem_ = fmt::format("field {} ({}) is out of range: {}", field_,
                                   RacerRecord::fieldName(field_), v);
        }
        ++field_;
    }
    int field_;
    std::string problem_;
};

}  // namespace

std::string RecordRanges::racerProblem(const RacerRecord& r) {
    static const std::array<Range, 9> STATS = statRanges();
    static const std::array<Range, 18> PROPORTIONS = proportionRanges();
    constexpr Range ARM_SPEED{0.9f, 1.1f};
    // Height and weight are derived again from the body at every load; any size is a size.
    constexpr Range SIZE{0.0f, std::numeric_limits<float>::max()};

    FieldCheck f(2);
    f.time(r.finishTime);
    for (float best : r.personalBests) {
        f.time(best);
    }
    f.skip();  // resultString
    for (std::size_t i = 0; i < STATS.size(); ++i) {
        f.in(STATS[i], r.stats[i]);
    }
    for (int mesh : r.meshNumbers) {
        f.in(0, MAX_CATALOGUE_NUMBER, mesh);
    }
    for (int material : r.materialNumbers) {
        f.in(0, MAX_CATALOGUE_NUMBER, material);
    }
    for (const RacerRecord::Colour& colour : r.colours) {
        f.colour(colour);
    }
    for (std::size_t i = 0; i < PROPORTIONS.size(); ++i) {
        f.in(PROPORTIONS[i], r.proportions[i]);
    }
    f.in(SIZE, r.height);
    f.in(SIZE, r.weight);
    f.in(0, MAX_CATALOGUE_NUMBER, r.animatorNum);
    f.in(0, 1, r.leadLeg);
    for (float speed : r.armSpeeds) {
        f.in(ARM_SPEED, speed);
    }
    return f.problem();
}

namespace {

constexpr std::array<const char*, PathsForEventRecord::PIECE_COUNT> PIECE_NAMES = {
    "pathLength", "leanLockTick", "velMagPath",     "velPathY",
    "posPathY",   "posPathZ",     "rightInputPath", "leftInputPath"};

template <class T, class Ok>
std::string listProblem(const std::vector<T>& values, int piece, Ok ok) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!ok(values[i])) {
            return fmt::format("piece {} ({}) value {} is out of range: {}", piece,
                               PIECE_NAMES[static_cast<std::size_t>(piece)], i, values[i]);
        }
    }
    return {};
}

}  // namespace

std::string RecordRanges::pathsProblem(const PathsForEventRecord& p) {
    if (p.pathLength < 0 || p.pathLength > MAX_PATH_LENGTH) {
        return fmt::format("piece 0 (pathLength) is out of range: {}", p.pathLength);
    }
    if (p.leanLockTick < 0 || p.leanLockTick > MAX_LEAN_LOCK_TICK) {
        return fmt::format("piece 1 (leanLockTick) is out of range: {}", p.leanLockTick);
    }
    const Range speed{0.0f, MAX_SPEED}, verticalSpeed{-MAX_SPEED, MAX_SPEED};
    const Range position{-MAX_POSITION, MAX_POSITION};
    const auto within = [](const Range& range) {
        return [range](float v) { return range.contains(v); };
    };
    const auto isInput = [](int v) { return v == 0 || v == 1; };
    for (std::string problem :
         {listProblem(p.velMagPath, 2, within(speed)),
          listProblem(p.velPathY, 3, within(verticalSpeed)),
          listProblem(p.posPathY, 4, within(position)),
          listProblem(p.posPathZ, 5, within(position)), listProblem(p.rightInputPath, 6, isInput),
          listProblem(p.leftInputPath, 7, isInput)}) {
        if (!problem.empty()) {
            return problem;
        }
    }
    return {};
}

}  // namespace game
