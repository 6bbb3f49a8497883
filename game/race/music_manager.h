#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class Random;
class Slider;
class Text;
}  // namespace engine

namespace game {

class GlobalController;

/// The menu music: the tracks in a shuffled order that repeats, a mute button and a volume
/// slider.
class MusicManager : public engine::Component {
  public:
    using Clip = std::shared_ptr<const engine::AudioClip>;
    /// Name of the routine that keeps the music going.
    static constexpr const char* PLAY_MUSIC_ROUTINE = "playMusic";
    /// What the mute button says in each state (its sprite is not drawn by every renderer).
    static constexpr const char* MUSIC_ON_TEXT = "音乐: 开";
    static constexpr const char* MUSIC_OFF_TEXT = "音乐: 关";

    engine::Ref<GlobalController> gc;
    /// The mute toggle; its image shows audio_on or audio_off.
    engine::Ref<engine::Button> audioButton;
    std::string audio_on = "audio_on", audio_off = "audio_off";
    /// Music volume, 0 to 1.
    engine::Ref<engine::Slider> audioSlider;
    /// The shuffled play order.
    std::vector<Clip> playlist;
    /// The music; emptied while the playlist is built.
    std::vector<Clip> tracks;
    /// Index in playlist of the clip playing; -1 before the first.
    int trackIndex = -1;
    /// Music is on (not muted).
    bool sound = false;
    /// The volume last applied to audio.
    float volume = 0.0f;
    /// The music player.
    engine::Ref<engine::AudioSource> audio;
    /// The button's label, kept in line with its image.
    engine::Ref<engine::Text> audioButtonText;
    /// Draws of the shuffle (null: the scene's random service).
    std::shared_ptr<engine::Random> random;

    /// Builds the playlist from tracks (track 0 first when intro, logged), then trackIndex -1,
    /// sound on, setVolume(vol), the slider at vol, play().
    void init(float vol, bool intro);
    /// Starts playMusic by name.
    void play();
    /// Forever: a new track when none plays; then waits 1 s.
    engine::Routine playMusic();
    /// The next clip of the playlist, from its start; after the last, the first again.
    void nextTrack();
    void toggleMusic();
    /// Volume 0, sound off, the button shows audio_off.
    void mute();
    /// The slider's volume, sound on, the button shows audio_on.
    void unmute();
    void setVolume(float v);
    void setVolumeFromSlider();
    /// Stops the music for a race (the routine and the track); resume plays on with the next.
    void pause();
    void resume();

  private:
    void showButton(bool on);
};

}  // namespace game
