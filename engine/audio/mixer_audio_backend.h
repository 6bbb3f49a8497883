#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;

namespace engine {

/// Sound through SDL_mixer on the default device: one mixer channel per voice, clips converted
/// to the device's format once, on their first play.
class MixerAudioBackend final : public AudioBackend {
  public:
    /// Channels mixed at once: eight racers' footfalls, their gear and the stadium's sounds.
    static constexpr int CHANNELS = 48;

    /// Opens the default device. Throws AudioError (saying why) when there is none.
    MixerAudioBackend();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    Voice play(const AudioClip& clip, bool loop, float volume, float pan) override;
    void set(Voice voice, float volume, float pan) override;
    void stop(Voice voice) override;
    bool playing(Voice voice) const override;
    bool audible() const override { return true; }
    /// SDL said a playback device was removed (the only one open is this backend's).
    bool deviceLost() const override { return lost_.load(); }

    /// The name of the driver in use ("pulseaudio", "alsa", "disk", ...).
    std::string driver() const;

  private:
    struct Converted;
    Mix_Chunk* chunkFor(const AudioClip& clip);
    /// The channel of a voice still playing its own sound, else -1.
    int channelOf(Voice voice) const;

    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> chunks_;
    std::vector<Voice> channelVoice_;  // the voice each channel last started
    Voice next_ = 1;
    // Set from whichever thread SDL reports the removal on.
    std::atomic<bool> lost_{false};
};

}  // namespace engine
