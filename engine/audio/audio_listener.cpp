/*
 * Keeps the listener registered with the audio system while it is enabled; without an audio
 * service, both calls do nothing.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/services.h"

namespace engine {

void AudioListener::onEnable() {
    if (AudioSystem* audio = services().audio)
        audio->addListener(selfRef<AudioListener>());
}

void AudioListener::onDisable() {
    if (AudioSystem* audio = services().audio)
        audio->removeListener(*this);
}

}  // namespace engine
