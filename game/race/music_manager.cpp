/*
 * Builds a shuffled playlist once and then keeps it going with a routine that polls the player
 * about once a second and starts the next clip when it finds silence. Muting only lowers the
 * volume, so the playlist runs on unheard; pausing ends both the routine and the clip.
 */
#include "game/race/music_manager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/services.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

void MusicManager::init(float vol, bool intro) {
    engine::Random* r = random ? random.get() : services().random;
    const std::size_t n = tracks.size();
    playlist.assign(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pick = 0;
        if (i == 0 && intro) {
            if (engine::Log* log = services().log)
                log->info("playing first track");
        } else if (r) {
            // The range shrinks as chosen tracks leave the pool, so no entry is drawn twice.
            // Without a random source pick stays 0 and the tracks keep their order.
            pick = static_cast<std::size_t>(r->range(0, static_cast<int>(tracks.size())));
        }
        playlist[i] = tracks[pick];
        tracks.erase(tracks.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    // One before the start, so that the first nextTrack lands on entry 0.
    trackIndex = -1;
    sound = true;
    setVolume(vol);
    if (audioSlider)
        audioSlider->setValueWithoutNotify(vol);
    play();
}

void MusicManager::play() {
    startRoutine(PLAY_MUSIC_ROUTINE, playMusic());
}

engine::Routine MusicManager::playMusic() {
    for (;;) {
        if (audio && !audio->isPlaying())
            nextTrack();
        co_await engine::seconds(1.0f);
    }
}

void MusicManager::nextTrack() {
    if (playlist.empty() || !audio)
        return;
    // With a single track, index 0 goes back to -1 and then to 0, which plays it again.
    if (trackIndex + 1 == static_cast<int>(playlist.size()))
        trackIndex = -1;
    trackIndex += 1;
    audio->clip = playlist[static_cast<std::size_t>(trackIndex)];
    audio->play();
}

void MusicManager::toggleMusic() {
    if (sound)
        mute();
    else
        unmute();
}

void MusicManager::mute() {
    // The slider is left where it is, because unmute reads the volume to restore from it.
    setVolume(0.0f);
    sound = false;
    showButton(false);
}

void MusicManager::unmute() {
    setVolumeFromSlider();
    sound = true;
    showButton(true);
}

void MusicManager::setVolume(float v) {
    volume = v;
    if (audio)
        audio->volume = v;
}

void MusicManager::setVolumeFromSlider() {
    if (audioSlider)
        setVolume(audioSlider->value());
}

void MusicManager::pause() {
    // The routine has to go as well as the clip: left running, it would find the player silent and
    // start another track.
    stopRoutine(PLAY_MUSIC_ROUTINE);
    if (audio)
        audio->stop();
}

void MusicManager::resume() {
    // Only starts the loop when no routine is running, so a resume without a pause does not add a
    // second one.
    if (routineCount() == 0)
        play();
}

void MusicManager::showButton(bool on) {
    if (audioButton)
        if (const auto image = audioButton->getComponent<engine::Image>())
            image->sprite = on ? audio_on : audio_off;
    if (audioButtonText)
        audioButtonText->text = on ? MUSIC_ON_TEXT : MUSIC_OFF_TEXT;
}

}  // namespace game
