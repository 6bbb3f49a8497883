/*
 * Forwards playback requests to the scene's audio system, which holds the voices and waiting
 * starts. Without that service, requests do nothing and isPlaying gives false.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/services.h"

namespace engine {

// playback_ is left out, so it starts at 0 in the copy, which therefore cannot stop the original's
// sound.
AudioSource::AudioSource(const AudioSource& other)
    : Cloneable<AudioSource>(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      spatial(other.spatial),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance) {}

AudioSystem* AudioSource::system() const {
    return services().audio;
}

void AudioSource::play() {
    if (AudioSystem* audio = system())
        audio->start(*this, 0.0f);
}

void AudioSource::playDelayed(float seconds) {
    if (AudioSystem* audio = system())
        audio->start(*this, seconds);
}

void AudioSource::stop() {
    if (AudioSystem* audio = system())
        audio->stop(*this);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* audio = system();
    return audio && audio->isPlaying(*this);
}

void AudioSource::onDisable() {
    stop();
}

}  // namespace engine
