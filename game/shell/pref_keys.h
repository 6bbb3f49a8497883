#pragma once

#include <string>
#include <string_view>

#include "game/race/race_event.h"

namespace game {

/// Every key the game keeps in the preference store: together with the racer records they
/// are the save format, so the names never change.
namespace PrefKeys {

inline constexpr std::string_view HAS_INITIAL_SETUP = "hasInitialSetup";
inline constexpr std::string_view HAS_FIRST_RACE = "hasFirstRace";
inline constexpr std::string_view HAS_FIRST_RACE_400M = "hasFirstRace_400m";
inline constexpr std::string_view HAS_FIRST_LEADERBOARD = "hasFirstLeaderboard";
inline constexpr std::string_view AUDIO_VOLUME = "Audio Volume";
/// The menu music's level (float, 0 to 1) and whether it plays (int, 1 on, 0 muted).
inline constexpr std::string_view MUSIC_VOLUME = "Music Volume";
inline constexpr std::string_view MUSIC_ON = "Music On";
inline constexpr std::string_view DOWNLOADED_GHOSTS = "Downloaded Ghosts";
inline constexpr std::string_view CHARACTER_SLOTS = "Character Slots";
inline constexpr std::string_view DISPLAY_MODE = "Display Mode";
inline constexpr std::string_view CAMERA_DISTANCE = "Camera Distance";
inline constexpr std::string_view CAMERA_GAMEPLAY_MODE = "Camera Gameplay Mode";
inline constexpr std::string_view CAMERA_REPLAY_MODE = "Camera Replay Mode";
inline constexpr std::string_view CONTROLS_LEFT = "Controls Left";
inline constexpr std::string_view CONTROLS_RIGHT = "Controls Right";
inline constexpr std::string_view THEME = "Theme";
inline constexpr std::string_view TOTAL_SCORE = "Total Score1";
inline constexpr std::string_view TOTAL_SCORE_BEST_RACER = "Total Score (Best Racer)1";
// The two stored racer ID lists: RacerIdList::PLAYABLE_RACER_MEMORY and SAVED_RACER_MEMORY.
inline constexpr std::string_view CONSENT_ACCEPTED = "1001";

/// "user_PB_100m" and so on: the user's best time of an event (a float).
inline std::string userPB(int raceEvent) {
    return "user_PB_" + std::string(eventName(raceEvent));
}
/// "wr_local_100m" and so on: the local record, time text ":" racer name.
inline std::string localRecord(int raceEvent) {
    return "wr_local_" + std::string(eventName(raceEvent));
}
/// "unlocked_event_200m" and so on.
inline std::string unlockedEvent(int raceEvent) {
    return "unlocked_event_" + std::string(eventName(raceEvent));
}
/// "UnsentScore 1" for the 100m: an upload package waiting to be sent.
inline std::string unsentScore(int raceEvent) {
    return "UnsentScore " + std::to_string(raceEvent);
}
/// "UnsentScoreRun 1": the lane and frames of the unsent package of the 100m (UploadRun).
inline std::string unsentRun(int raceEvent) {
    return "UnsentScoreRun " + std::to_string(raceEvent);
}

/// "rival_100m" and so on: the last rival downloaded for an event, as player id "*" score as
/// stored "*" the saved ghost's racer ID, so the same entry is downloaded once.
inline std::string rival(int raceEvent) {
    return "rival_" + std::string(eventName(raceEvent));
}

}  // namespace PrefKeys

}  // namespace game
