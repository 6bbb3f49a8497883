#pragma once

#include <optional>
#include <span>
#include <vector>

namespace game {

class PlayerAttributes;

/// What a recorded run shows after the race: the distance covered tick by tick, the
/// cumulative time at every 10 m (the last one the finish time), the reaction to the gun,
/// the strides and their cadence, and the top speed and where it was reached.
///
/// A run is recorded one entry per race tick (100 per second): the speed in the ground plane
/// (units/s, half a metre per unit) and whether each leg control was held. Entry 0 is the set
/// phase and the gun; a press there or at the first tick after it is a false start.
class RunAnalysis {
  public:
    static constexpr float TICKS_PER_SECOND = 100.0f;
    static constexpr float METRES_PER_UNIT = 0.5f;
    static constexpr float SPLIT_METRES = 10.0f;
    /// The last race tick at which a first press counts as a false start.
    static constexpr int FALSE_START_TICK = 1;

    /// The run of `raceEvent` over its first `pathLength` ticks. The distance is scaled so the
    /// run ends exactly at the event's distance (the recorded speed leaves out the bends'
    /// sideways steps); `finishTime` (seconds, below 0: not finished) is the last split.
    RunAnalysis(int raceEvent, std::span<const float> speed, std::span<const int> right,
                std::span<const int> left, int pathLength, float finishTime);
    /// The racer's recorded run in `raceEvent` (empty when it holds none).
    static RunAnalysis ofRacer(const PlayerAttributes& racer, int raceEvent);
    /// The racer's recording over its first `ticks` ticks, finished at `finishTime`.
    static RunAnalysis ofRacer(const PlayerAttributes& racer, int raceEvent, int ticks,
                               float finishTime);

    /// The event's distance in metres (0 for an unknown event).
    static float eventMetres(int raceEvent);

    /// False for a run without a recorded finish: nothing but the reaction is known.
    bool finished() const { return !splits_.empty(); }
    /// Cumulative seconds at 10 m, 20 m, ... the event's distance.
    const std::vector<float>& splits() const { return splits_; }
    /// Seconds from the gun to the first press of a leg; none for a racer that never pressed.
    std::optional<float> reactionTime() const { return reaction_; }
    bool falseStart() const { return falseStart_; }
    /// Presses of either leg (each a stride) up to the finish, and strides per second of
    /// running (from the reaction to the finish).
    int strides() const { return strides_; }
    float cadence() const { return cadence_; }
    /// Highest recorded speed (units/s) and the metres run when it was reached.
    float topSpeed() const { return topSpeed_; }
    float topSpeedMetres() const { return topSpeedMetres_; }
    /// Metres run by the end of each tick (one entry per tick of the run).
    const std::vector<float>& metres() const { return metres_; }
    /// The recorded speed (units/s) at each tick, as given.
    const std::vector<float>& speed() const { return speed_; }
    /// The speed (units/s) when the runner had covered `metres` (the first tick at or past).
    float speedAtMetres(float metres) const;
    /// Energy left at each tick, when the race recorded it (empty otherwise), and at `metres`.
    const std::vector<float>& energy() const { return energy_; }
    void setEnergy(std::span<const float> energy);
    float energyAtMetres(float metres) const;

  private:
    void measureDistance(int raceEvent);
    void measureSplits(int raceEvent, float finishTime);
    void measureInputs(std::span<const int> right, std::span<const int> left, int ticks,
                       float finishTime);

    std::vector<float> speed_;
    std::vector<float> energy_;
    std::vector<float> metres_;
    std::vector<float> splits_;
    std::optional<float> reaction_;
    bool falseStart_ = false;
    int strides_ = 0;
    float cadence_ = 0.0f;
    float topSpeed_ = 0.0f;
    float topSpeedMetres_ = 0.0f;
};

}  // namespace game
