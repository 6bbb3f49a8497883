#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"

namespace engine {

class AudioClip;
class AudioSystem;

/// Plays one clip at a time from its object. Non-spatial sources play at `volume`; spatial
/// ones are also panned and faded each frame by where they are seen from the scene's
/// listener. Without the scene's audio service (the simulator, some tests) nothing plays.
class AudioSource : public Cloneable<AudioSource> {
  public:
    AudioSource() = default;
    /// Copies the settings, not what is playing.
    AudioSource(const AudioSource& other);

    /// The clip played (null: play does nothing).
    std::shared_ptr<const AudioClip> clip;
    /// 0 to 1; a larger value plays at 1, a negative or non-finite one at 0.
    float volume = 1.0f;
    /// Plays on until stopped.
    bool loop = false;
    /// Panned and faded by distance from the listener.
    bool spatial = false;
    /// A spatial source plays at full level within this distance and fades as 1/distance
    /// beyond it, to silence at maxDistance.
    float minDistance = 5.0f;
    float maxDistance = 250.0f;

    /// Plays the clip from its beginning now (a sound already playing is cut off).
    void play();
    /// The same after `seconds` of game time (cancelled by stop or another play).
    void playDelayed(float seconds);
    void stop();
    /// The clip is sounding (false while a delayed start waits).
    bool isPlaying() const;

    /// Sound stops with its object.
    void onDisable() override;

  private:
    friend class AudioSystem;
    AudioSystem* system() const;
    std::uint64_t playback_ = 0;  // the audio system's id of the current playback, 0: none
};

}  // namespace engine
