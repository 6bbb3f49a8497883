/*
 * Turns a tick-by-tick recording of speed and leg presses into race figures. The constructor
 * copies the speed, integrates it into metres, reads the split times off those metres and
 * separately works out reaction, strides and cadence from the presses. Distance has to be measured
 * before splits, because the splits search the finished metres_. Entries of metres_ and energy_
 * share their tick index with speed_, so the lookups by distance can find a tick in one vector and
 * read the value from another.
 */
#include "game/race/run_analysis.h"

#include <algorithm>
#include <cmath>

#include "game/race/race_event.h"
#include "game/racer/player_attributes.h"

namespace game {
namespace {

/// The first `n` entries of a recording (fewer when it is shorter).
template <typename T>
std::span<const T> firstOf(const std::shared_ptr<std::vector<T>>& path, int n) {
    // The n <= 0 test also keeps a negative count from becoming a huge size in the cast below.
    if (!path || n <= 0)
        return {};
    return std::span<const T>(path->data(), std::min(path->size(), static_cast<std::size_t>(n)));
}

}  // namespace

float RunAnalysis::eventMetres(int raceEvent) {
    constexpr float METRES[RACE_EVENT_COUNT] = {60.0f, 100.0f, 200.0f, 400.0f};
    return isRaceEvent(raceEvent) ? METRES[raceEvent] : 0.0f;
}

RunAnalysis::RunAnalysis(int raceEvent, std::span<const float> speed, std::span<const int> right,
                         std::span<const int> left, int pathLength, float finishTime) {
    const auto ticks = static_cast<std::size_t>(std::max(pathLength, 0));
    // A recording shorter than pathLength is taken whole; metres_ and energy_ are then sized or
    // capped by speed_, not by pathLength.
    speed_.assign(speed.begin(),
                  speed.begin() + static_cast<std::ptrdiff_t>(std::min(ticks, speed.size())));
    measureDistance(raceEvent);
    measureSplits(raceEvent, finishTime);
    measureInputs(right, left, static_cast<int>(ticks), finishTime);
}

RunAnalysis RunAnalysis::ofRacer(const PlayerAttributes& racer, int raceEvent) {
    return ofRacer(racer, raceEvent, racer.pathLength, racer.finishTime);
}

RunAnalysis RunAnalysis::ofRacer(const PlayerAttributes& racer, int raceEvent, int ticks,
                                 float finishTime) {
    RunAnalysis run(raceEvent, firstOf(racer.velMagPath, ticks),
                    firstOf(racer.rightInputPath, ticks), firstOf(racer.leftInputPath, ticks),
                    ticks, finishTime);
    run.setEnergy(firstOf(racer.energyPath, ticks));
    return run;
}

void RunAnalysis::measureDistance(int raceEvent) {
    metres_.resize(speed_.size());
    double run = 0.0;
    for (std::size_t t = 0; t < speed_.size(); ++t) {
        // At 20 units/s one tick adds 20 * 0.5 / 100 = 0.1 m. Negative speeds add nothing, so
        // metres_ never decreases, which the searches by distance depend on.
        run += static_cast<double>(std::max(speed_[t], 0.0f)) * METRES_PER_UNIT / TICKS_PER_SECOND;
        metres_[t] = static_cast<float>(run);
    }
    const float total = metres_.empty() ? 0.0f : metres_.back();
    const float distance = eventMetres(raceEvent);
    if (total > 0.0f && distance > 0.0f) {
        for (float& m : metres_)
            m *= distance / total;
    }
    // Runs after the scaling so that topSpeedMetres_ is in scaled metres; the strict comparison
    // keeps the first tick of equal top speeds.
    for (std::size_t t = 0; t < speed_.size(); ++t) {
        if (speed_[t] > topSpeed_) {
            topSpeed_ = speed_[t];
            topSpeedMetres_ = metres_[t];
        }
    }
}

void RunAnalysis::measureSplits(int raceEvent, float finishTime) {
    const float distance = eventMetres(raceEvent);
    // Leaving splits_ empty here is what makes finished() return false.
    if (finishTime < 0.0f || distance <= 0.0f || metres_.empty() || metres_.back() <= 0.0f)
        return;
    const int count = static_cast<int>(std::lround(distance / SPLIT_METRES));
    std::size_t t = 0;
    // Marks rise and metres_ never falls, so t carries on from the previous mark instead of
    // restarting. The last mark is left to finishTime.
    for (int k = 1; k < count; ++k) {
        const float mark = SPLIT_METRES * static_cast<float>(k);
        while (t < metres_.size() && metres_[t] < mark)
            ++t;
        // Between the end of tick t - 1 and the end of tick t, at constant speed.
        const float before = t == 0 ? 0.0f : metres_[t - 1];
        const float step = metres_[std::min(t, metres_.size() - 1)] - before;
        const float within = step > 0.0f ? (mark - before) / step : 1.0f;
        // With t = 150, 9.95 m before and 10.05 m after, the 10 m mark lies half way: (150 + 0.5)
        // / 100 = 1.505 s.
        splits_.push_back((static_cast<float>(t) + within) / TICKS_PER_SECOND);
    }
    splits_.push_back(finishTime);
}

void RunAnalysis::measureInputs(std::span<const int> right, std::span<const int> left, int ticks,
                                float finishTime) {
    const auto n = std::min({right.size(), left.size(), static_cast<std::size_t>(ticks)});
    int previousRight = 0;
    int previousLeft = 0;
    for (std::size_t t = 0; t < n; ++t) {
        // Only the change to 1 counts, so a leg held for many ticks is one stride.
        const bool pressRight = right[t] == 1 && previousRight != 1;
        const bool pressLeft = left[t] == 1 && previousLeft != 1;
        if ((pressRight || pressLeft) && !reaction_) {
            reaction_ = static_cast<float>(t) / TICKS_PER_SECOND;
            falseStart_ = static_cast<int>(t) <= FALSE_START_TICK;
        }
        strides_ += (pressRight ? 1 : 0) + (pressLeft ? 1 : 0);
        previousRight = right[t];
        previousLeft = left[t];
    }
    const float end = finishTime >= 0.0f ? finishTime : static_cast<float>(n) / TICKS_PER_SECOND;
    // Without any press the reaction falls back to end, which makes running 0 and the cadence 0
    // rather than a division by zero.
    const float running = end - reaction_.value_or(end);
    cadence_ = running > 0.0f ? static_cast<float>(strides_) / running : 0.0f;
}

void RunAnalysis::setEnergy(std::span<const float> energy) {
    energy_.assign(energy.begin(), energy.begin() + static_cast<std::ptrdiff_t>(
                                                        std::min(energy.size(), speed_.size())));
}

float RunAnalysis::energyAtMetres(float metres) const {
    if (energy_.empty())
        return 0.0f;
    // Finds the first tick at or past the distance; beyond the end of the run, or of a shorter
    // energy recording, the last energy entry is used.
    const auto at = std::lower_bound(metres_.begin(), metres_.end(), metres);
    const auto tick = static_cast<std::size_t>(at - metres_.begin());
    return energy_[std::min(tick, energy_.size() - 1)];
}

float RunAnalysis::speedAtMetres(float metres) const {
    const auto at = std::lower_bound(metres_.begin(), metres_.end(), metres);
    if (at == metres_.end())
        return speed_.empty() ? 0.0f : speed_.back();
    return speed_[static_cast<std::size_t>(at - metres_.begin())];
}

}  // namespace game
