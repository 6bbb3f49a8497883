#include "game/locomotion/bot_ai.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/services.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"

namespace game {
namespace {

// Phase lengths of the drive phase and of maintenance, in timer units (before the cadence
// and pace factors), and the press lengthening once upright.
constexpr float DRIVE_FREE_TICKS = 2700.0f;
constexpr float DRIVE_DOWN_TICKS = 1000.0f;
constexpr float MAINTENANCE_FREE_TICKS = 2400.0f;
constexpr float MAINTENANCE_DOWN_TICKS = 1175.0f;
constexpr float TOP_END_DOWN_EXTRA = 115.0f;
constexpr float FORWARD_DOWN_TRIM = 6.0f;
// The off-phase leg starts this far into its release phase.
constexpr float START_OFFSET = 310.0f;
// A 400 m bot's fitness keeps this power of its distance from the middle draw's: over a lap
// fitness decides the time, and the full spread of draws put bots from 42.5 s to 48 s.
constexpr float LAP_FITNESS_SPREAD = 0.4f;

// A 400 m bot holds its energy to a plan: below 100 minus this much per race second it eases
// its cadence by LAP_PLAN_GAIN in pace per unit of energy short. Bots that spent early ran
// out over the last 100 m and finished seconds behind the field.
constexpr float LAP_PLAN_DRAIN = 1.6f;
constexpr float LAP_PLAN_GAIN = 0.02f;
// Below this energy a bot changing pace runs at full cadence for what is left.
constexpr float LAST_KICK_ENERGY = 30.0f;

/// `fitness` drawn `spread` times as far (in ratio) from the middle draw's fitness.
float narrowedFitness(float fitness, float spread) {
    const float middle = PlayerAttributes::fitnessOfDraw(
        0.5f * (PlayerAttributes::LOWEST_STAT_DRAW + PlayerAttributes::HIGHEST_STAT_DRAW));
    return middle * std::pow(std::max(fitness, 0.0f) / middle, spread);
}

}  // namespace

// Also fits the racer to the difficulty and event by multiplying its attributes in place, so a
// second call compounds the factors.
void Bot_AI::init(float d) {
    setUp(d, true);
}

// Sets up the same timers and reaction but leaves the racer's attributes and the animation's
// modifiers unchanged.
void Bot_AI::initPhases(float d) {
    setUp(d, false);
}

void Bot_AI::setUp(float d, bool fitRacer) {
    fitRacer_ = fitRacer;
    difficulty = d;
    // The tiny exponent keeps this close to 1: a TURNOVER of 1.1 gives about 1.00095, and a free
    // phase of 2700 shrinks to about 2697.
    cadenceModifier = att ? std::pow(att->TURNOVER, 0.01f) : 1.0f;
    if (fitRacer && anim && att) {
        anim->quicknessMod = std::pow(d, 0.3f);
        att->POWER = att->POWER * (d * d);
        anim->powerMod = d * d;
    }
    if (att) {
        leftInputPath = att->leftInputPath;
        rightInputPath = att->rightInputPath;
    }
    reaction = false;
    // Higher difficulty narrows the draw and shrinks its multiplier. At d = 1 the reaction lies
    // between 0.01 and 0.11; at d = 0.5 the upper end is about 0.21 * 5.06 = 1.06.
    const float latest = (2.0f - std::pow(d, 10.0f)) / 10.0f + 0.01f;
    const float draw = services().random ? services().random->range(0.01f, latest) : 0.01f;
    reactionTime = draw * std::pow(2.0f - d, 4.0f);
    topEndFlag = forward = maintenanceFlag = false;
    modifierCapSpeed = d * 23.0f;
    freeTicks = (2.0f - cadenceModifier) * DRIVE_FREE_TICKS;
    downTicks = (2.0f - cadenceModifier) * DRIVE_DOWN_TICKS;
    tickRate = NOMINAL_TICK_RATE;
    // The first press is the lead leg's, which gives the full launch.
    const bool rightLeads = !att || att->leadLeg != 0;
    // References let one block set up either leg as the leader.
    int& leadInput = rightLeads ? inputRight : inputLeft;
    int& otherInput = rightLeads ? inputLeft : inputRight;
    float& leadFrequency = rightLeads ? frequencyRight : frequencyLeft;
    float& otherFrequency = rightLeads ? frequencyLeft : frequencyRight;
    float& leadPassed = rightLeads ? ticksPassedRight : ticksPassedLeft;
    float& otherPassed = rightLeads ? ticksPassedLeft : ticksPassedRight;
    leadInput = 1;
    leadFrequency = downTicks;
    leadPassed = 0.0f;
    otherInput = 0;
    otherFrequency = freeTicks;
    // With a cadence modifier of 1 this is 500 + 310 = 810 out of 2700, so the other leg's first
    // press comes after the remaining 1890 units.
    otherPassed = downTicks * 0.5f + START_OFFSET;
    setSpecialAttributes();
}

void Bot_AI::setSpecialAttributes() {
    const int event = raceManager ? raceManager->raceEvent : RaceManager::RACE_EVENT_100M;
    const float U = anim ? anim->torsoAngle_upright : 320.0f;
    float cruiseStat = 0.55f, powerFactor = 1.1f, kneeFactor = 0.9f, fitnessFactor = 1.0f;
    float fitnessSpread = 1.0f;
    energyPlanDrain = 0.0f;
    switch (event) {
        case RaceManager::RACE_EVENT_60M:
        case RaceManager::RACE_EVENT_100M:
            pace = 0.95f;
            torsoAngle_upright = U - 4.0f - 2.5f;
            energyThreshold = 0.0f;
            break;
        case RaceManager::RACE_EVENT_200M:
            pace = 0.95f;
            torsoAngle_upright = U - 3.0f - 2.5f;
            energyThreshold = 75.0f;
            powerFactor = 1.08f;
            break;
        case RaceManager::RACE_EVENT_400M:
            pace = 0.8f;
            torsoAngle_upright = U - 3.0f - 2.5f;
            energyThreshold = 75.0f;
            cruiseStat = 0.8f;
            powerFactor = 1.06f;
            kneeFactor = 0.95f;
            // Paced to its plan a bot runs the lap faster; this keeps the field's median.
            fitnessFactor = 0.99f;
            fitnessSpread = LAP_FITNESS_SPREAD;
            energyPlanDrain = LAP_PLAN_DRAIN;
            break;
        default:
            break;
    }
    basePace = pace;
    torsoAngle_back = torsoAngle_upright;
    if (fitRacer_ && att && event >= RaceManager::RACE_EVENT_60M &&
        event <= RaceManager::RACE_EVENT_400M) {
        att->CRUISE = cruiseStat;
        att->POWER = att->POWER * powerFactor;
        att->KNEE_DOMINANCE = att->KNEE_DOMINANCE * kneeFactor;
        att->FITNESS = narrowedFitness(att->FITNESS, fitnessSpread) * fitnessFactor;
    }
}

// The clock callback wins over the race manager; with neither, tick 150 counts as 1.5.
float Bot_AI::raceTime(int tick) const {
    if (raceClock)
        return raceClock();
    return raceManager ? raceManager->raceTime : static_cast<float>(tick) * 0.01f;
}

void Bot_AI::runAI(int tick) {
    dTime = 0.011111111f;
    tick_ = tick;
    if (!reaction) {
        // Until the reaction the paths keep 0 for these ticks.
        reaction = raceTime(tick) > reactionTime;
        // The tick on which the reaction comes true also returns here, so the first input is
        // written on the next call.
        return;
    }
    // Runs first because the timers below use the tick rate and phase lengths it sets.
    adjustStride();

    // The length is copied at the switch, so a later change to freeTicks or downTicks reaches this
    // leg only at its next phase.
    if (ticksPassedLeft >= frequencyLeft) {
        if (inputLeft == 1) {
            inputLeft = 0;
            frequencyLeft = freeTicks;
        } else {
            inputLeft = 1;
            frequencyLeft = downTicks;
            if (maintenanceFlag) {
                // Happens before the right leg's own check, so the new timer value already counts
                // in this tick.
                ticksPassedRight = freeTicks * 0.25f;  // the right leg re-phased on the left
            }
        }
        ticksPassedLeft = 0.0f;
    }
    const auto at = static_cast<std::size_t>(tick);
    if (leftInputPath && tick >= 0 && at < leftInputPath->size()) {
        (*leftInputPath)[at] = inputLeft;
    }
    // Advanced after the write: at rate 100, a press of 1000 fills exactly 10 ticks and one of
    // 1175 fills 12.
    ticksPassedLeft += tickRate;

    if (ticksPassedRight >= frequencyRight) {
        if (inputRight == 1) {
            inputRight = 0;
            frequencyRight = freeTicks;
        } else {
            inputRight = 1;
            frequencyRight = downTicks;
        }
        ticksPassedRight = 0.0f;
    }
    if (rightInputPath && tick >= 0 && at < rightInputPath->size()) {
        (*rightInputPath)[at] = inputRight;
    }
    ticksPassedRight += tickRate;
}

// A lower pace lengthens both phases: with a cadence modifier of 1 and pace 0.8 they become 2880
// and 1410. Any earlier additions or trims are overwritten.
void Bot_AI::resetMaintenancePhases() {
    freeTicks = MAINTENANCE_FREE_TICKS * (2.0f - cadenceModifier) * (2.0f - pace);
    downTicks = MAINTENANCE_DOWN_TICKS * (2.0f - cadenceModifier) * (2.0f - pace);
}

void Bot_AI::adjustStride() {
    if (!anim) {
        return;
    }
    const float theta = anim->torsoAngle;
    const float s = anim->speedHoriz;
    curveModifier = anim->onCurve ? 1.5f : 1.0f;
    float r = s / (curveModifier * modifierCapSpeed * 1.1f);
    if (r <= 1.0f) {
        r = 1.0f;
    } else if (r > 1.2f) {
        r = 1.2f;
    }
    if (s < 3.0f) {
        r = 0.5f;
    }
    zSpeedOverTransitionPivotSpeed = r;
    tickRate = static_cast<float>(static_cast<int>(r * 100.0f));

    if (!topEndFlag) {
        if (theta < torsoAngle_upright) {
            downTicks += TOP_END_DOWN_EXTRA;
            topEndFlag = true;
        }
        return;
    }
    if (forward) {
        forward = false;
        downTicks -= FORWARD_DOWN_TRIM;
    }
    if (tick_ % 10 == 0) {
        if (theta > torsoAngle_upright) {
            forward = true;
        } else {
            if (!maintenanceFlag) {
                resetMaintenancePhases();
                maintenanceFlag = true;
            }
            if (fitRacer_ && !anim->leanLock && theta < torsoAngle_back) {
                anim->leanLock = true;
                if (att) {
                    att->leanLockTick = tick_;
                }
            }
        }
    }
    if (maintenanceFlag && energyPlanDrain > 0.0f) {
        followEnergyPlan();
    } else if (pace < 1.0f && anim->energy < energyThreshold) {
        if (anim->energy > LAST_KICK_ENERGY) {
            pace += ((1.0f - anim->energy / 1000.0f) - pace) * std::clamp(dTime, 0.0f, 1.0f);
        } else {
            pace = 1.0f;
        }
        resetMaintenancePhases();
    }
}

void Bot_AI::followEnergyPlan() {
    const float energy = anim->energy;
    const float planned = 100.0f - energyPlanDrain * raceTime(tick_);
    const float kick = energy < energyThreshold ? (1.0f - energy / 1000.0f) : basePace;
    const float target =
        energy > LAST_KICK_ENERGY ? kick - LAP_PLAN_GAIN * std::max(planned - energy, 0.0f) : 1.0f;
    pace += (target - pace) * std::clamp(dTime, 0.0f, 1.0f);
    resetMaintenancePhases();
}

void Bot_AI::remapRefs(const engine::RefRemap& remap) {
    remap.remap(raceManager);
    remap.remap(anim);
    remap.remap(att);
}

}  // namespace game
