/*
 * Drives a list of audio sources by index: one volume goes to all of them, while playing and
 * easing address a single slot. The volume a player picks is scaled up before it reaches the
 * sources, whereas easing takes its target directly on the sources' own scale.
 */
#include "game/race/audio_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/text/rounding.h"
#include "engine/time/time.h"
#include "engine/ui/slider.h"
#include "game/shell/pref_keys.h"

namespace game {

engine::Ref<engine::AudioSource> AudioController::slot(int soundIndex) const {
    if (soundIndex < 0 || static_cast<std::size_t>(soundIndex) >= audioSources.size())
        return {};
    return audioSources[static_cast<std::size_t>(soundIndex)];
}

void AudioController::applyVolume(float vol) {
    soundVolume = vol * VOLUME_SCALE;
    for (const auto& source : audioSources)
        if (source)
            source->volume = soundVolume;
    // Set without notifying, so that moving the slider from here does not come back as a change
    // made by the player.
    if (volumeSlider)
        volumeSlider->setValueWithoutNotify(vol);
}

void AudioController::setVolume(float vol) {
    applyVolume(vol);
    if (engine::PreferenceStore* prefs = services().prefs)
        prefs->setFloat(PrefKeys::AUDIO_VOLUME, vol);
}

void AudioController::playSound(int soundIndex, float delay) {
    engine::Log* log = services().log;
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with negative delays.
    if (!(delay >= 0.0f) || !std::isfinite(delay)) {
        if (log)
            log->error("sound {}: a delay of {} s cannot be played", soundIndex, delay);
        return;
    }
    const engine::Ref<engine::AudioSource> source = slot(soundIndex);
    if (!source) {
        if (log)
            log->error("sound {}: no such sound", soundIndex);
        return;
    }
    // A delay of 0.5 s becomes 0, and 1.5 s becomes 2.
    source->playDelayed(engine::roundHalfEvenf(delay));
}

void AudioController::easeSoundVolume(int soundIndex, float vol) {
    startRoutine(easeVolume(soundIndex, vol));
}

engine::Routine AudioController::easeVolume(int soundIndex, float vol) {
    const engine::Ref<engine::AudioSource> source = slot(soundIndex);
    while (source) {
        if (std::fabs(source->volume - vol) <= EASE_SNAP) {
            source->volume = vol;
            co_return;
        }
        // The step depends on frame time: at 240 frames per second it covers a quarter of the
        // remaining way, at 60 or fewer all of it. The clamp keeps a long frame from overshooting
        // the target.
        source->volume +=
            (vol - source->volume) * std::clamp(EASE_RATE * time().deltaTime(), 0.0f, 1.0f);
        co_await engine::nextFrame();
    }
}

}  // namespace game
