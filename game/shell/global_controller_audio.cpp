// GlobalController's sound settings at start-up: the race sounds' volume and the menu music.
#include "engine/prefs/preference_store.h"
#include "engine/prefs/setting_reader.h"
#include "game/race/audio_controller.h"
#include "game/race/music_manager.h"
#include "game/shell/global_controller.h"
#include "game/shell/pref_keys.h"

namespace game {

namespace {

/// The music sits under the race sounds and the commands until the player turns it up.
constexpr float DEFAULT_MUSIC_VOLUME = 0.4f;

}  // namespace

void GlobalController::initAudio() {
    if (audioController)
        audioController->applyVolume(audioVolume);
    if (!musicManager)
        return;
    // Stores from before the music had no music settings: absent, they read as the defaults.
    engine::SettingReader settings(prefs(), &log());
    const float volume =
        prefs().hasKey(PrefKeys::MUSIC_VOLUME)
            ? settings.getFloat(PrefKeys::MUSIC_VOLUME, 0.0f, 1.0f, DEFAULT_MUSIC_VOLUME)
            : DEFAULT_MUSIC_VOLUME;
    const bool on =
        !prefs().hasKey(PrefKeys::MUSIC_ON) || settings.getInt(PrefKeys::MUSIC_ON, 0, 1, 1) == 1;
    musicManager->init(volume, true);
    if (!on)
        musicManager->mute();
}

}  // namespace game
