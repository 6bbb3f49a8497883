#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace engine {
class AudioSource;
class Slider;
}  // namespace engine

namespace game {

/// The stadium's own sounds, one source per slot: the gun, the blocks, the crowd and the two
/// spoken commands, all at one volume the player chooses.
class AudioController : public engine::Component {
  public:
    /// Slots of audioSources.
    static constexpr int GUNSHOT = 0;
    static constexpr int BLOCK_RATTLE = 1;
    static constexpr int BLOCK_EXIT = 2;
    static constexpr int CHEERING = 3;
    static constexpr int VOICE_READY = 4;
    static constexpr int VOICE_SET = 5;
    static constexpr int SLOT_COUNT = 6;
    /// A stored volume plays this many times louder: the store's 0.04 is a source's 0.2.
    static constexpr float VOLUME_SCALE = 5.0f;
    /// easeVolume lands on its target once within this much of it.
    static constexpr float EASE_SNAP = 0.1f;
    /// easeVolume moves this share of the remaining way per second (at most all of it).
    static constexpr float EASE_RATE = 60.0f;

    /// One per slot, wired in the scene.
    std::vector<engine::Ref<engine::AudioSource>> audioSources;
    /// The volume last given to every source.
    float soundVolume = 0.0f;
    /// The settings window's control of the stored volume (0 to 0.2); follows applyVolume.
    engine::Ref<engine::Slider> volumeSlider;

    /// soundVolume = vol × 5 on every source; stores vol under "Audio Volume".
    void setVolume(float vol);
    /// The same without storing, and the slider put at vol (start-up applies the stored
    /// value as it found it).
    void applyVolume(float vol);
    /// Plays slot `soundIndex` after `delay` seconds rounded to whole seconds (halves to even).
    /// A negative or infinite delay, or a slot that does not exist, is logged and plays nothing.
    void playSound(int soundIndex, float delay);
    /// Starts easeVolume(soundIndex, vol).
    void easeSoundVolume(int soundIndex, float vol);
    /// Once a frame moves slot `soundIndex`'s volume towards vol, until within 0.1 of it, then
    /// sets it to vol.
    engine::Routine easeVolume(int soundIndex, float vol);

  private:
    engine::Ref<engine::AudioSource> slot(int soundIndex) const;
};

}  // namespace game
