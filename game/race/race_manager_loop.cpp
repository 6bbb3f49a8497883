// RaceManager's race loop: the physics step that drives the racers, the frame update with the
// race clock and speedometer, the false-start penalty and quitting.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/services.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/log/log.h"
#include "engine/text/number_text.h"
#include "engine/time/time.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/locomotion/bot_ai.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/timer_controller.h"
#include "game/race/countdown_controller.h"
#include "game/race/race_manager.h"
#include "game/racer/player_attributes.h"
#include "game/shell/global_controller.h"
#include "game/shell/task_manager.h"
#include "game/ui/settings_manager.h"

namespace game {

namespace {

/// The camera key.
constexpr int KEY_CAMERA = 'c';
/// Seconds the "too long" notification stays.
constexpr float TOO_LONG_NOTIFICATION_SECONDS = 5.0f;
/// Real-time shape of the false-start penalty: the flash, then slow motion.
constexpr float FALSE_START_FLASH_SECONDS = 0.2f;
// The wait starts after the time scale has dropped, so two real seconds are multiplied by that
// scale to give the scaled seconds that pass in them.
constexpr float FALSE_START_SLOW_SECONDS = 2.0f * RaceManager::FALSE_START_TIME_SCALE;
constexpr const char* FALSE_START_ROUTINE = "falseStart";
/// Units/s to mph: the runner's speed counts half a metre per unit.
constexpr float METRES_PER_UNIT = 0.5f;
// Seconds in an hour over metres in a mile: 3600 / 1609.344.
constexpr float MPH_PER_METRE_PER_SECOND = 2.236936f;
/// The speedometer is fully red from this speed on.
constexpr float RED_MPH = 35.0f;

}  // namespace

// ---- the race clock and speedometer -----------------------------------------------------------

std::string RaceManager::formatClock(float time) {
    // Whole milliseconds first, as the clock's time span holds them; then hundredths, truncated.
    const long long totalMs = std::llround(static_cast<double>(std::max(time, 0.0f)) * 1000.0);
    // 83456 ms splits into 1 minute, 23 seconds and 45 hundredths, shown as "1:23.45"; the last 6
    // ms are cut, not rounded.
    const long long mins = totalMs / 60000;
    const long long secs = (totalMs / 1000) % 60;
    const long long hundredths = (totalMs % 1000) / 10;
    if (mins == 0)
        return fmt::format("{}.{:02} s", secs, hundredths);
    return fmt::format("{}:{:02}.{:02}", mins, secs, hundredths);
}

// 20 units/s is 10 m/s, or 22.369 mph, which roundMph turns into 22.4.
float RaceManager::speedMph(float speedHoriz) {
    return roundMph(speedHoriz * METRES_PER_UNIT * MPH_PER_METRE_PER_SECOND);
}

// Rounds by printing and parsing back, so the number that is compared and coloured is the one
// shown; text that does not parse counts as 0.
float RaceManager::roundMph(float mph) {
    // One decimal of the float's exact value, halves to the even tenth.
    return engine::parseFloat(engine::fixed(mph, 1)).value_or(0.0f);
}

std::string RaceManager::formatSpeed(float mph) {
    // A rounded zero may carry a sign ("-0"); the speedometer shows 0.
    return engine::formatFloat(mph == 0.0f ? 0.0f : mph) + " mph";
}

// Fades from white to red by lowering green and blue together: 17.5 mph gives d = 0.5 and {1, 0.5,
// 0.5, 1}. Speeds below 0 stay white.
std::array<float, 4> RaceManager::speedColour(float mph) {
    const float d = std::clamp(mph / RED_MPH, 0.0f, 1.0f);
    return {1.0f, 1.0f - d, 1.0f - d, 1.0f};
}

// Refreshes the clock first and the speed second, so the clock still advances when no racer is
// watched. Both strings are cached and rebuilt only on a change, then assigned to the text objects
// on each call.
void RaceManager::updateSpeedometer() {
    try {
        const long long totalMs =
            std::llround(static_cast<double>(std::max(raceTime, 0.0f)) * 1000.0);
        minutes = static_cast<int>(totalMs / 60000);
        seconds = static_cast<int>((totalMs / 1000) % 60);
        // Despite the field's name this holds hundredths of a second, 0 to 99, cut the same way as
        // in formatClock.
        milliseconds = static_cast<int>((totalMs % 1000) / 10);
        if (clockText) {
            // formatClock shows nothing finer than the whole milliseconds above.
            if (totalMs != shownClockMs_) {
                shownClockMs_ = totalMs;
                shownClock_ = formatClock(raceTime);
            }
            clockText->text = shownClock_;
        }
        // Goes to the catch below, which leaves the speed text as it was.
        if (!playerAnim)
            throw std::runtime_error("speedometer: no watched racer");
        const float speedHoriz = playerAnim->speedHoriz;
        // Comparing bits instead of values lets a repeated NaN count as unchanged, where == would
        // call for a new conversion each frame. An empty string means that nothing has been
        // formatted yet.
        if (shownSpeed_.empty() || std::bit_cast<std::uint32_t>(speedHoriz) !=
                                       std::bit_cast<std::uint32_t>(shownSpeedHoriz_)) {
            const float mph = speedMph(speedHoriz);
            // A second check after rounding: 10.0 and 10.01 units/s both give 11.2 mph, so the
            // text is kept.
            if (shownSpeed_.empty() ||
                std::bit_cast<std::uint32_t>(mph) != std::bit_cast<std::uint32_t>(shownMph_)) {
                shownSpeed_ = formatSpeed(mph);
            }
            shownSpeedHoriz_ = speedHoriz;
            shownMph_ = mph;
        }
        const float mph = shownMph_;
        if (speedText) {
            speedText->text = shownSpeed_;
            const auto c = speedColour(mph);
            speedText->color = glm::vec4(c[0], c[1], c[2], c[3]);
        }
    } catch (const std::exception& e) {
        logSpeedometerFailure(e.what());
    }
}

// One message per race, as setupRace clears the flag; otherwise a missing racer would fill the log
// at frame rate.
void RaceManager::logSpeedometerFailure(const char* message) {
    if (speedometerFailureLogged_)
        return;
    speedometerFailureLogged_ = true;
    if (engine::Log* log = services().log)
        log->error("{}", message);
}

// ---- frame update ---------------------------------------------------------------------------

void RaceManager::update() {
    // The frame the player finished in may also be the one the race ended in.
    recordPlayerFrame();
    if (raceStatus >= STATUS_FINISHED)
        return;
    if (raceStatus >= STATUS_GO)
        raceTime += time().deltaTime();
    updateSpeedometer();
    if (gc && gc->allowInput)
        handleCameraKeys();
    if (raceTime >= MAX_SAVED_RACE_TIME && !cancelSaveGhost) {
        cancelSaveGhost = true;
        if (gc)
            gc->startRoutine(
                gc->showNotificationBlip(TOO_LONG_MESSAGE, TOO_LONG_NOTIFICATION_SECONDS));
    }
}

void RaceManager::handleCameraKeys() {
    const engine::Input* input = services().input;
    if (!input)
        return;
    if (input->getKeyDown(KEY_CAMERA) && cameraController)
        cameraController->cycleCameraMode(viewMode);
    if (viewMode != VIEW_MODE_REPLAY || racers_laneOrder.empty() || !gc || !gc->settingsManager)
        return;
    const int count = static_cast<int>(racers_laneOrder.size());
    bool moved = false;
    if (input->getKeyDown(gc->settingsManager->controlsRight)) {
        // The index wraps at both ends: with 8 racers, right from 7 gives 0 and left from 0 gives
        // 7.
        focusIndex = focusIndex + 1 >= count ? 0 : focusIndex + 1;
        moved = true;
    }
    if (input->getKeyDown(gc->settingsManager->controlsLeft)) {
        focusIndex = focusIndex - 1 < 0 ? count - 1 : focusIndex - 1;
        moved = true;
    }
    // Only the camera's reference changes; player and playerAnim stay, so the speedometer keeps
    // reading the racer chosen in setupRace.
    if (moved && cameraController)
        cameraController->referenceObject = racers_laneOrder[static_cast<std::size_t>(focusIndex)];
}

// ---- physics step ---------------------------------------------------------------------------

void RaceManager::fixedUpdate() {
    if (raceStatus >= STATUS_INACTIVE)
        return;
    if (raceStatus == STATUS_MARKS)
        ++marksSteps_;
    else if (raceStatus == STATUS_SET)
        ++setSteps_;
    setRacerModes(raceStatus);
    if (raceStatus > STATUS_MARKS)
        manageRace();
    if (raceStatus >= STATUS_GO)
        raceTick += 1;
}

void RaceManager::setRacerModes(int mode) {
    // In a replay the watched racer may also sit in a bot or ghost slot and be visited twice, so
    // what is applied must be harmless to repeat.
    const auto forEachRunner = [this](auto&& apply) {
        if (playerAnim)
            apply(*playerAnim);
        for (int k = 0; k < ghostCount; ++k)
            if (const auto& a = ghostAnims[static_cast<std::size_t>(k)])
                apply(*a);
        for (int k = 0; k < botCount; ++k)
            if (const auto& a = botAnims[static_cast<std::size_t>(k)])
                apply(*a);
    };
    switch (mode) {
        case STATUS_MARKS:
            forEachRunner([](PlayerAnimationV2& a) { a.upInSet = false; });
            break;
        case STATUS_SET:
            if (viewMode == VIEW_MODE_REPLAY)
                time().setTimeScale(REPLAY_SET_TIME_SCALE);
            forEachRunner([](PlayerAnimationV2& a) { a.upInSet = true; });
            break;
        case STATUS_GO:
            // Live races do not touch the scale here, or each step would undo the false start's
            // slow motion.
            if (viewMode == VIEW_MODE_REPLAY)
                time().setTimeScale(1.0f);
            if (playerAtt)
                playerAtt->isRacing = true;
            for (int k = 0; k < ghostCount; ++k)
                if (const auto& a = ghostAtts[static_cast<std::size_t>(k)])
                    a->isRacing = true;
            for (int k = 0; k < botCount; ++k)
                if (const auto& a = botAtts[static_cast<std::size_t>(k)])
                    a->isRacing = true;
            break;
        default:
            break;
    }
}

void RaceManager::manageRace() {
    if (playerFinished) {
        playerFinished = false;
        if (gc)
            gc->showResultsScreen();
    }
    // A race nobody runs (a manager driven without a set-up) is not over by default.
    if (racerCount > 0 && racersFinished >= racerCount)
        raceStatus = STATUS_FINISHED;

    if (viewMode == VIEW_MODE_LIVE && playerAnim) {
        playerAnim->readInput(raceTick);
        playerAnim->applyInput(raceTick);
        if (playerTc) {
            playerTc->recordInput(raceTick);
            playerTc->recordEnergy(raceTick);
        }
    }
    for (int k = 0; k < botCount; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        if (botAIs[slot])
            botAIs[slot]->runAI(raceTick);
        if (const auto& a = botAnims[slot]) {
            a->readInput(raceTick);
            a->applyInput(raceTick);
        }
        if (botTcs[slot]) {
            botTcs[slot]->recordInput(raceTick);
            botTcs[slot]->recordEnergy(raceTick);
        }
    }
    for (int k = 0; k < ghostCount; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        if (const auto& a = ghostAnims[slot]) {
            a->readInput(raceTick);
            a->applyInput(raceTick);
        }
        if (raceTick > 0 && ghostTcs[slot])
            ghostTcs[slot]->setPositionAndVelocity(raceTick);
        if (ghostTcs[slot])
            ghostTcs[slot]->recordEnergy(raceTick);
    }
}

void RaceManager::setOffRacers() {
    if (!fStart)
        raceStarted = true;
    goFrame_ = time().frameCount();
    playerFramesDone_ = false;
    if (viewMode == VIEW_MODE_LIVE && playerAtt) {
        playerAtt->runFrames = {};
        playerAtt->runFrames.marksTicks = marksSteps_;
        playerAtt->runFrames.setTicks = setSteps_;
        // What the frame loop owes the physics steps: all game time not yet stepped.
        playerAtt->runFrames.startAccumulatorNs =
            time().gameNs() - time().fixedStepCount() * engine::Time::FIXED_STEP_NS;
    }
}

void RaceManager::recordPlayerFrame() {
    if (viewMode != VIEW_MODE_LIVE || !playerAtt || goFrame_ < 0 || playerFramesDone_)
        return;
    RunFrames& frames = playerAtt->runFrames;
    if (time().frameCount() == goFrame_)
        frames.startFrameNs = time().deltaNs();
    else
        frames.frameNs.push_back(time().deltaNs());
    playerFramesDone_ = playerCrossed_ || frames.frameNs.size() >= RunFrames::MAX_FRAMES;
}

// ---- false start and quitting ---------------------------------------------------------------

void RaceManager::triggerFalseStart() {
    // Both legs, or several steps in a row, may report the early press: one penalty per race.
    if (fStart)
        return;
    // Set before the routine starts, so a report arriving meanwhile is turned away; setupRace
    // clears it.
    fStart = true;
    startRoutine(FALSE_START_ROUTINE, falseStart());
}

// Shows the race screen and the false-start text, waits 0.2 s, runs two real seconds of slow
// motion, then restarts. Full speed is restored before restartRace so that the new race does not
// inherit the slow motion.
engine::Routine RaceManager::falseStart() {
    fStart = true;
    if (gc)
        gc->goRaceScreen();
    if (gc && gc->countdownController)
        gc->countdownController->showFalseStartText();
    co_await engine::seconds(FALSE_START_FLASH_SECONDS);
    time().setTimeScale(FALSE_START_TIME_SCALE);
    co_await engine::seconds(FALSE_START_SLOW_SECONDS);
    time().setTimeScale(1.0f);
    if (gc)
        gc->restartRace();
}

void RaceManager::quitRace() {
    // A penalty still running would restart the race behind the setup screen. The setup
    // screen runs at normal speed whatever the race ran at (a penalty, a replay's lead-in).
    stopRoutine(FALSE_START_ROUTINE);
    time().setTimeScale(1.0f);
    // Nor may the countdown, under the fade, still send the racers off.
    if (gc && gc->countdownController && gc->countdownController->isRunning)
        gc->countdownController->cancelCountdown();
    if (gc && gc->taskManager)
        gc->taskManager->addTask(TaskManager::SAVE_DEFAULT_CAMERA_MODES);
    if (gc)
        gc->clearListAndObjects(gc->racers);
    racers.clear();
    racers_laneOrder.clear();
    bots.clear();
    ghosts.clear();
    if (cameraController)
        cameraController->setCameraFocusOnStart();
    if (gc)
        gc->goSetupScreen();
}

}  // namespace game
