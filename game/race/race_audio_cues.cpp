/*
 * Turns changes in the race's state into sounds by comparing what it sees with what it saw last.
 * The physics step watches race status, finishers and foot contacts; the frame updates handle the
 * wind, the switch between menu music and race quiet, and the spoken "set" command. Entering the
 * marks status comes first in a race: it collects the racers' audio parts and sets the levels that
 * the later cues rely on. Two flags decide about the music, one for whether it plays and one that
 * holds it off until a race screen appears.
 */
#include "game/race/race_audio_cues.h"

#include <algorithm>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/racer_foot_v2.h"
#include "game/race/audio_controller.h"
#include "game/race/countdown_controller.h"
#include "game/race/music_manager.h"
#include "game/race/race_manager.h"
#include "game/race/racer_audio.h"
#include "game/shell/global_controller.h"

namespace game {

namespace {

constexpr const char* CROWD_SWELL_ROUTINE = "crowdSwell";

/// The screens of a race: the music waits while they show.
bool raceScreen(std::string_view screen) {
    return screen == "Countdown Screen" || screen == "Race Screen" || screen == "Finish Screen";
}

void setLevel(const engine::Ref<engine::AudioSource>& source, float volume) {
    if (source)
        source->volume = volume;
}

}  // namespace

float RaceAudioCues::raceVolume() const {
    // This is already on the sources' scale, so the level factors multiply it directly. Without a
    // controller everything set from it is silent.
    return audioController ? audioController->soundVolume : 0.0f;
}

bool RaceAudioCues::live() const {
    return raceManager && raceManager->viewMode == RaceManager::VIEW_MODE_LIVE;
}

void RaceAudioCues::fixedUpdate() {
    if (!raceManager)
        return;
    const int status = raceManager->raceStatus;
    if (status != lastStatus_) {
        // Marks counts from any earlier status, so a restart sets the race up again. Set must
        // follow marks directly, while go only needs an earlier status, so the gun still sounds if
        // the set status was not seen in between.
        if (status == RaceManager::STATUS_MARKS)
            onMarks();
        else if (status == RaceManager::STATUS_SET && lastStatus_ == RaceManager::STATUS_MARKS)
            onSet();
        else if (status == RaceManager::STATUS_GO && lastStatus_ < RaceManager::STATUS_GO)
            onGo();
        lastStatus_ = status;
    }
    if (status >= RaceManager::STATUS_SET && status < RaceManager::STATUS_INACTIVE)
        followRacers();
    // Fires on the step from zero to some finishers, so later arrivals do not set off the crowd
    // again.
    if (raceManager->racersFinished > 0 && lastFinished_ == 0)
        onFirstFinisher();
    lastFinished_ = raceManager->racersFinished;
}

void RaceAudioCues::onMarks() {
    // The race is laid out under the cover, before its screen shows: the music stops now.
    if (musicManager && menuMusic_) {
        musicManager->pause();
        menuMusic_ = false;
    }
    // The menu may still be on screen now. Without this hold, update would see a menu with the
    // music off and resume it at once.
    musicHeld_ = true;
    racers_.clear();
    lastFinished_ = 0;
    const float volume = raceVolume();
    for (const auto& racer : raceManager->racers) {
        if (!racer)
            continue;
        Racer r;
        r.audio = racer->getComponent<RacerAudio>();
        r.runner = racer->getComponent<PlayerAnimationV2>();
        r.feet = racer->getComponentsInChildren<RacerFootV2>(true);
        // The present counts are the baseline, so touchdowns made before this race produce no
        // footfall.
        for (const auto& foot : r.feet)
            r.touchdowns.push_back(foot ? foot->touchdowns : 0);
        if (r.audio) {
            setLevel(r.audio->as_startingGun, volume);
            setLevel(r.audio->as_footfall, volume * FOOTFALL_LEVEL);
            setLevel(r.audio->as_blockRattle, volume * BLOCK_LEVEL);
            setLevel(r.audio->as_blockExit, volume * BLOCK_LEVEL);
            // Wind starts silent; update raises it with the runner's speed once the race is going.
            setLevel(r.audio->as_wind, 0.0f);
        }
        racers_.push_back(std::move(r));
    }
    if (!audioController)
        return;
    // A swell left from the previous race would otherwise still ease the crowd's volume after it
    // is set here.
    stopRoutine(CROWD_SWELL_ROUTINE);
    if (const auto crowd = audioController->audioSources.size() > AudioController::CHEERING
                               ? audioController->audioSources[AudioController::CHEERING]
                               : engine::Ref<engine::AudioSource>()) {
        crowd->volume = volume * CROWD_MURMUR;
        if (!crowd->isPlaying())
            crowd->play();
    }
    // The spoken commands belong to live races only; the gun has no such condition.
    if (live())
        audioController->playSound(AudioController::VOICE_READY, 0.0f);
}

void RaceAudioCues::onSet() {
    for (const Racer& r : racers_)
        if (r.audio)
            r.audio->playSound(RacerAudio::BLOCK_RATTLE);
}

void RaceAudioCues::onGo() {
    // Marks the gun in the log, where a capture of the sound can be lined up with it.
    if (engine::Log* log = services().log)
        log->info("the gun fires");
    if (audioController)
        audioController->playSound(AudioController::GUNSHOT, 0.0f);
    swellCrowd();
    if (const auto watched = raceManager->player)
        if (const auto audio = watched->getComponent<RacerAudio>())
            audio->playSound(RacerAudio::WIND);
}

void RaceAudioCues::onFirstFinisher() {
    swellCrowd();
}

void RaceAudioCues::followRacers() {
    for (Racer& r : racers_) {
        if (!r.audio)
            continue;
        // launchFlag can stay set over many steps; launched makes the block exit sound once per
        // racer and race.
        if (r.runner && r.runner->launchFlag && !r.launched) {
            r.launched = true;
            r.audio->playSound(RacerAudio::BLOCK_EXIT);
        }
        for (std::size_t k = 0; k < r.feet.size(); ++k) {
            // A foot that is gone reports its last count, so it makes no sound. A count that rises
            // by two within one step still gives a single footfall.
            const int now = r.feet[k] ? r.feet[k]->touchdowns : r.touchdowns[k];
            if (now != r.touchdowns[k])
                r.audio->playSound(RacerAudio::FOOTFALL);
            r.touchdowns[k] = now;
        }
    }
}

void RaceAudioCues::swellCrowd() {
    // Restarting gives the new swell its full length. Otherwise the gun's swell could quieten the
    // crowd in the middle of the cheer for the first finisher.
    stopRoutine(CROWD_SWELL_ROUTINE);
    startRoutine(CROWD_SWELL_ROUTINE, crowdSwell());
}

engine::Routine RaceAudioCues::crowdSwell() {
    if (audioController)
        audioController->easeSoundVolume(AudioController::CHEERING, raceVolume() * CROWD_SWELL);
    co_await engine::seconds(SWELL_SECONDS);
    // The volume is read again after the wait, so a change the player made during the swell
    // counts.
    if (audioController)
        audioController->easeSoundVolume(AudioController::CHEERING, raceVolume() * CROWD_MURMUR);
}

void RaceAudioCues::lateUpdate() {
    // "预备" is spoken in the frame its text shows (the countdown's routine has run by now);
    // the race itself follows in a later physics step.
    const auto countdown = gc ? gc->countdownController : engine::Ref<CountdownController>();
    if (!countdown)
        return;
    if (countdown->state != lastCountdownState_ && countdown->state == CountdownController::SET &&
        live() && audioController)
        audioController->playSound(AudioController::VOICE_SET, 0.0f);
    // Stored whether or not the command was spoken, so a set state passed while not live is not
    // announced late.
    lastCountdownState_ = countdown->state;
}

void RaceAudioCues::update() {
    if (raceManager && raceManager->raceStatus >= RaceManager::STATUS_GO && raceManager->player)
        if (const auto audio = raceManager->player->getComponent<RacerAudio>())
            if (audio->as_wind && raceManager->playerAnim) {
                // Volume follows speed in proportion: half of WIND_FULL_SPEED gives half the wind
                // level, and anything faster stays at the full level.
                const float speed =
                    std::clamp(raceManager->playerAnim->speedHoriz / WIND_FULL_SPEED, 0.0f, 1.0f);
                audio->as_wind->volume = raceVolume() * WIND_LEVEL * speed;
            }

    // Between screens the name is empty: the music keeps to the last screen's choice.
    if (!gc || gc->currentScreen().empty() || !musicManager)
        return;
    const bool menu = !raceScreen(gc->currentScreen());
    // From the race's set-up until its screens show, the menu still showing keeps quiet.
    if (musicHeld_) {
        if (menu)
            return;
        // A race screen has arrived and ends the hold. The music is already off after onMarks, so
        // the comparison below finds nothing to change; the next menu screen will then resume it.
        musicHeld_ = false;
    }
    // Acts only when the choice changes, so pause and resume are not called every frame.
    if (menu == menuMusic_)
        return;
    menuMusic_ = menu;
    if (!menu) {
        musicManager->pause();
        return;
    }
    musicManager->resume();
    // Back on the menus the stadium falls quiet.
    stopRoutine(CROWD_SWELL_ROUTINE);
    if (audioController && audioController->audioSources.size() > AudioController::CHEERING)
        if (const auto crowd = audioController->audioSources[AudioController::CHEERING])
            crowd->stop();
    // The racers collected at the marks are kept after the race, which lets their wind be stopped
    // here.
    for (const Racer& r : racers_)
        if (r.audio && r.audio->as_wind)
            r.audio->as_wind->stop();
}

}  // namespace game
