#pragma once

#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

/// Plays nothing: each voice lasts its clip's length in the real time it is told about, so
/// "playing?" answers as it would with a device. Headless runs and tests use it.
class NullAudioBackend final : public AudioBackend {
  public:
    Voice play(const AudioClip& clip, bool loop, float volume, float pan) override;
    void set(Voice voice, float volume, float pan) override;
    void stop(Voice voice) override;
    bool playing(Voice voice) const override;
    void advance(float realSeconds) override;
    bool audible() const override { return false; }

  private:
    struct Playing {
        Voice voice;
        double remaining;  // seconds; ignored while looping
        bool loop;
    };
    std::vector<Playing> voices_;
    Voice next_ = 1;
};

}  // namespace engine
