/*
 * Turns each crossing of the finish line into a place, a time and, in a live race, a line of the
 * result sheet. Where the time comes from depends on the racer: the race clock for the player, a
 * stored best for a ghost, the tick count for the rest. The player's crossing also updates the
 * racer's best, the user's best and the world record flag, and the tag it picks goes into the
 * sheet line built right after. The sheet's header comes from a routine that waits for the online
 * adapter and then replaces the whole text, so finishers' lines belong after it.
 */
#include "game/race/race_manager.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/render/particle_system.h"
#include "engine/text/number_text.h"
#include "engine/ui/text.h"
#include "game/camera/camera_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/online/play_fab_manager.h"
#include "game/progression/unlock_manager.h"
#include "game/race/finish_line_controller.h"
#include "game/race/run_analysis.h"
#include "game/racer/player_attributes.h"
#include "game/shell/global_controller.h"

namespace game {

namespace {

/// Length of a UTF-8 text in 16-bit units: one per code point, two for those beyond the
/// basic plane (four-byte sequences). The sheet's columns are counted in these units.
int utf16Length(std::string_view text) {
    int units = 0;
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes of the form 10xxxxxx only continue a character, so just the lead byte counts: "短跑"
        // is six bytes but two units.
        if ((byte & 0xC0u) == 0x80u)
            continue;  // continuation byte
        units += byte >= 0xF0u ? 2 : 1;
    }
    return units;
}

// A text already at or over the width comes back unchanged, as does any text when the width is
// zero or negative.
std::string padLeft(std::string text, int width) {
    const int missing = width - utf16Length(text);
    if (missing > 0)
        text.insert(0, static_cast<std::size_t>(missing), ' ');
    return text;
}

bool hasTagPrefix(const engine::GameObject& racer, std::string_view prefix) {
    return std::string_view(racer.tag()).starts_with(prefix);
}

}  // namespace

// The order matters: the place is taken first, and finishPlayer must run before the sheet line is
// built because it sets the result tag that the line includes.
void RaceManager::addFinisher(engine::Ref<engine::GameObject> racer) {
    if (!racer)
        return;
    racersFinished += 1;
    const int place = racersFinished;
    const bool isPlayer = racer == player;
    const engine::Ref<PlayerAttributes> racerAtt = racer->getComponent<PlayerAttributes>();
    const engine::Ref<PlayerAnimationV2> racerAnim = racer->getComponent<PlayerAnimationV2>();

    float t = 0.0f;
    if (isPlayer) {
        // Called in replays too, since it also marks the player as finished; its record keeping is
        // for live races only.
        t = finishPlayer(*racer);
    } else if (hasTagPrefix(*racer, "Ghost")) {
        // A ghost is credited with its stored best of the event.
        t = racerAtt && racerAtt->personalBests && isRaceEvent(raceEvent)
                ? (*racerAtt->personalBests)[static_cast<std::size_t>(raceEvent)]
                : -1.0f;
    } else {
        // Ticks are hundredths of a second, so 1045 ticks give 10.45.
        t = static_cast<float>(raceTick) / 100.0f;
    }

    if (viewMode == VIEW_MODE_LIVE && racerAtt) {
        racerAtt->finishTime = t;
        racerAtt->pathLength = raceTick;
        // The name's length is taken off the width so that times end in the same column: a name of
        // 3 units leaves 21, and "10.25" gets 16 spaces in front.
        const std::string timeText =
            padLeft(engine::fixed(t, 2), RESULT_LINE_WIDTH - utf16Length(racerAtt->racerName));
        racerAtt->resultString = "<color=" + racerAtt->resultColor + ">" + racerAtt->racerName +
                                 "</color>" + timeText + "  " + racerAtt->resultTag;
        const std::string placeText = engine::formatInt(place);
        if (isPlayer) {
            appendToSheet("\n <b><color=blue>" + placeText + "</color>  " + racerAtt->resultString +
                          reactionText(*racerAtt, raceEvent) + "</b>");
        } else {
            appendToSheet("\n " + placeText + "  " + racerAtt->resultString);
        }
    }
    if (racerAnim)
        racerAnim->startRoutine(racerAnim->pop(0.5f));
}

// A false start is reported only when the run has a reaction time; without one the result is empty
// either way.
std::string RaceManager::reactionText(const PlayerAttributes& racer, int event) {
    const RunAnalysis run = RunAnalysis::ofRacer(racer, event);
    if (!run.reactionTime())
        return {};
    if (run.falseStart())
        return std::string("  ") + FALSE_START_LABEL;
    return std::string("  ") + REACTION_LABEL + engine::fixed(*run.reactionTime(), 2) + " s";
}

// Goes through the printed text and back, so 10.1234 becomes 10.123; if the text can't be parsed,
// the raw time is returned.
float RaceManager::clockReading(float raceTime) {
    return engine::parseFloat(engine::fixed(raceTime, 3)).value_or(raceTime);
}

float RaceManager::finishPlayer(engine::GameObject& racer) {
    // The time as shown to three decimals is the time kept, so a stored best reads back equal.
    const float t = clockReading(raceTime);
    playerFinished = true;
    playerCrossed_ = true;
    const engine::Ref<PlayerAttributes> racerAtt = racer.getComponent<PlayerAttributes>();

    if (viewMode == VIEW_MODE_LIVE) {
        if (finishPlaceHolder) {
            // The camera is handed to a marker at the crossing point, keeping its mode, so it
            // stays there while the runner moves on.
            finishPlaceHolder->transform().setPosition(racer.transform().position());
            if (cameraController)
                cameraController->setCameraFocus(finishPlaceHolder, cameraController->mode);
        }
        const bool known = racerAtt && racerAtt->personalBests && isRaceEvent(raceEvent);
        float* best =
            known ? &(*racerAtt->personalBests)[static_cast<std::size_t>(raceEvent)] : nullptr;
        // -1 marks an event without a time yet. An equal time is no new best and clears the tag.
        if (best && (t < *best || *best == -1.0f)) {
            *best = t;
            racerPB = true;
            racerPB_time = t;
            // Reached only after the racer's own best fell. With a racer best of 10.50 and a user
            // best of 10.20, a run of 10.30 is a racer best only, while 10.10 is both.
            if (t < userPB_time) {
                userPB = true;
                userPB_time = t;
                racerAtt->resultTag = TAG_USER_BEST;
                // Equalling the record counts. While wr_time is -1 no real time can pass this
                // test.
                if (t <= wr_time) {
                    playerWR = true;
                    racerAtt->resultTag = TAG_WORLD_RECORD;
                }
                if (gc && gc->unlockManager)
                    gc->unlockManager->updateUnlocks(raceEvent, t);
                if (finishLineController && finishLineController->yayParticles) {
                    finishLineController->yayParticles->play();
                }
            }
        } else if (racerAtt) {
            racerAtt->resultTag = "";
        }
        if (!known) {
            if (engine::Log* log = services().log)
                log->error("finish: racer has no best times for event {}", raceEvent);
        }
    }
    if (const auto racerAnim = racer.getComponent<PlayerAnimationV2>()) {
        racerAnim->finished = true;
        if (racerAnim->marker)
            racerAnim->marker->setActive(false);
    }
    return t;
}

engine::Routine RaceManager::setResultSheetHeader() {
    // Until the adapter answers, no time counts as a world record (not even one of the last race).
    wr_time = -1.0f;
    if (gc) {
        userRecord_time = gc->getUserRecordTime(raceEvent);
        userRecord_name = gc->getUserRecordName(raceEvent);
    } else {
        userRecord_name = "None";
    }
    const engine::Ref<PlayFabManager> adapter =
        gc ? gc->playFabManager : engine::Ref<PlayFabManager>();

    bool connected = false;
    if (adapter) {
        if (!adapter->loggedIn) {
            // Cleared before the login starts, or an earlier failure would end the wait at once.
            adapter->loginError = false;
            gc->startRoutine(gc->handleLogin(true, false));
            // Resumes on success, on failure, or when the adapter is gone; hence the fresh test of
            // the adapter below.
            co_await engine::until(
                [adapter] { return !adapter || adapter->loggedIn || adapter->loginError; });
        }
        if (adapter && adapter->loggedIn) {
            // Lowered before the request so that the wait can't be satisfied by an earlier answer.
            adapter->userLeaderboardInfoRetrieved = false;
            adapter->getWorldRecordInfo(raceEvent);
            co_await engine::until([adapter] {
                return !adapter || adapter->userLeaderboardInfoRetrieved ||
                       adapter->leaderboardGetError;
            });
            connected = adapter && adapter->loggedIn && !adapter->leaderboardGetError;
        }
    }

    std::string header = raceEvent_string + " 短跑决赛\n==========================\n";
    if (connected) {
        // Scores are negated ten-thousandths of a second: -98000 reads as 9.8.
        wr_time = static_cast<float>(adapter->userScore) / -10000.0f;
        wr_name = adapter->userRacerName + " (" + adapter->userDisplayName + ")";
        header += "<color=magenta>世界纪录: " + engine::fixed(wr_time, 3) + "</color> " + wr_name;
    } else {
        wr_time = -1.0f;
        wr_name = "NA";
        header += "<color=magenta>世界纪录:</color> <No connection!>";
    }
    setSheet(header);
    // "None" means the user has no record, so that line is left out of the header.
    if (userRecord_name != "None") {
        header += "\n<color=blue>个人最好: " + engine::fixed(userRecord_time, 3) + "</color> " +
                  userRecord_name;
    }
    setSheet(header + "\n\n==========================\n\n最终");
}

std::string RaceManager::resultSheet() const {
    return resultsText ? resultsText->text : std::string();
}

// Without a results text, the line is dropped and the finish carries on.
void RaceManager::appendToSheet(const std::string& line) {
    if (resultsText)
        resultsText->text += line;
}

void RaceManager::setSheet(std::string text) {
    if (resultsText)
        resultsText->text = std::move(text);
}

}  // namespace game
