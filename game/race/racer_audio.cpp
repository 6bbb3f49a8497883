/*
 * Looks up one of a racer's audio sources by sound name and plays it; an unknown name or an unset
 * source gives a null Ref, which playSound passes over silently.
 */
#include "game/race/racer_audio.h"

#include "engine/audio/audio_source.h"

namespace game {

engine::Ref<engine::AudioSource> RacerAudio::source(std::string_view sound) const {
    if (sound == STARTING_GUN)
        return as_startingGun;
    if (sound == BLOCK_RATTLE)
        return as_blockRattle;
    if (sound == BLOCK_EXIT)
        return as_blockExit;
    if (sound == FOOTFALL)
        return as_footfall;
    if (sound == WIND)
        return as_wind;
    return {};
}

void RacerAudio::playSound(std::string_view sound) {
    if (const engine::Ref<engine::AudioSource> s = source(sound))
        s->play();
}

// A source field added to the class needs its own line here, or its Ref would skip the remap.
void RacerAudio::remapRefs(const engine::RefRemap& remap) {
    as_startingGun = remap(as_startingGun);
    as_blockRattle = remap(as_blockRattle);
    as_blockExit = remap(as_blockExit);
    as_footfall = remap(as_footfall);
    as_wind = remap(as_wind);
}

}  // namespace game
