#pragma once

#include <cstdint>

namespace engine {

class AudioClip;

/// Where the mixed sound goes: a device (SDL_mixer) or nowhere (the null backend). Voices are
/// numbered by the backend; a voice number stays tied to its one playback, so a finished
/// voice never reaches a later sound that reuses its channel.
class AudioBackend {
  public:
    using Voice = std::uint64_t;
    /// No voice: the clip could not be started (no free channel, no device).
    static constexpr Voice NO_VOICE = 0;

    virtual ~AudioBackend() = default;

    /// Starts `clip` at `volume` (0..1) and `pan` (-1 left .. 1 right); loops until stopped
    /// when `loop`. The clip outlives the voice.
    virtual Voice play(const AudioClip& clip, bool loop, float volume, float pan) = 0;
    /// Changes a playing voice's volume and pan (a finished voice is ignored).
    virtual void set(Voice voice, float volume, float pan) = 0;
    virtual void stop(Voice voice) = 0;
    virtual bool playing(Voice voice) const = 0;
    /// Real seconds passed since the last call (a backend without a device keeps its own time).
    virtual void advance(float realSeconds) { (void)realSeconds; }
    /// The sound reaches a device (false: it is only accounted for).
    virtual bool audible() const = 0;
    /// The device went away (unplugged, its server stopped) since the backend opened it.
    virtual bool deviceLost() const { return false; }
};

}  // namespace engine
