/*
 * Keeps a list of pretend voices whose remaining seconds are counted down only by advance(), so a
 * voice runs out when the caller has reported enough time, not when some clock says so.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"

namespace engine {

AudioBackend::Voice NullAudioBackend::play(const AudioClip& clip, bool loop, float, float) {
    const Voice voice = next_++;
    voices_.push_back(Playing{voice, static_cast<double>(clip.length()), loop});
    return voice;
}

void NullAudioBackend::set(Voice, float, float) {}

void NullAudioBackend::stop(Voice voice) {
    std::erase_if(voices_, [voice](const Playing& p) { return p.voice == voice; });
}

bool NullAudioBackend::playing(Voice voice) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [voice](const Playing& p) { return p.voice == voice; });
}

void NullAudioBackend::advance(float realSeconds) {
    for (Playing& p : voices_)
        p.remaining -= realSeconds;
    // Looping voices stay whatever their count has reached; only stop() ends them.
    std::erase_if(voices_, [](const Playing& p) { return !p.loop && p.remaining <= 0.0; });
}

}  // namespace engine
