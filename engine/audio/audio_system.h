#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/audio_backend.h"
#include "engine/core/ref.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
class FrameLoop;
class Log;
class Time;

/// One sound started, as the audio system saw it: the clip, when (game time, frame, physics
/// step) and how loud and where it began. Kept for tests and the headless game.
struct PlayedSound {
    std::string clip;
    /// Name of the object whose source played it.
    std::string object;
    float gameTime = 0.0f;
    std::int64_t frame = 0;
    /// Physics steps run before it started.
    std::int64_t fixedStep = 0;
    float volume = 0.0f;
    float pan = 0.0f;
    bool loop = false;
};

/// The game's sound: plays AudioSources on a backend, keeps spatial voices panned and faded
/// against the listener once a frame, starts delayed plays, and loads clips by name from its
/// clip folder. It is the scene's audio service (Services::audio), owned by the app; it must
/// outlive the scene's sources.
class AudioSystem {
  public:
    /// Sounds kept in played(); later ones are counted but not kept.
    static constexpr std::size_t MAX_RECORDED = 100000;

    /// Plays on `backend`; `time` stamps what is played and times delayed starts.
    AudioSystem(std::unique_ptr<AudioBackend> backend, const Time& time, Log* log);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Sound on the default device; when none opens, silence, logged once.
    static std::unique_ptr<AudioSystem> withDevice(const Time& time, Log* log);
    /// Silence that accounts for every sound (headless runs, tests).
    static std::unique_ptr<AudioSystem> silent(const Time& time, Log* log);

    /// Updates the voices once a frame, after the late updates.
    void attachTo(FrameLoop& loop);
    /// Where clip(name) looks: `<folder>/<name>.wav`.
    void setClipFolder(std::filesystem::path folder) { clipFolder_ = std::move(folder); }
    /// The clip `name`, read once; a missing or damaged file is logged once and gives null
    /// (sources with it stay silent).
    std::shared_ptr<const AudioClip> clip(std::string_view name);

    /// The sound reaches a device.
    bool audible() const;
    /// The device went away: silent from now on, logged once; sources keep working.
    void loseDevice(std::string_view why);
    /// Every sound started so far (the first MAX_RECORDED), oldest first.
    const std::vector<PlayedSound>& played() const { return played_; }

    /// Moves voices on by the last frame: delayed starts, listener, finished voices.
    void update();

    // For AudioSource and AudioListener.
    void start(AudioSource& source, float delaySeconds);
    void stop(AudioSource& source);
    bool isPlaying(const AudioSource& source) const;
    void addListener(Ref<AudioListener> listener);
    void removeListener(const AudioListener& listener);

  private:
    struct Voice {
        std::uint64_t id;
        Ref<AudioSource> source;
        AudioBackend::Voice backendVoice;
        float volume, pan;  // last applied
    };
    struct Pending {
        std::uint64_t id;
        Ref<AudioSource> source;
        std::int64_t startNs;  // game time
    };
    /// The level and pan `source` plays at now.
    std::pair<float, float> mix(const AudioSource& source) const;
    void begin(AudioSource& source, std::uint64_t id);
    void record(const AudioSource& source, float volume, float pan);

    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    std::unique_ptr<AudioBackend> backend_;
    const Time& time_;
    Log* log_;
    std::filesystem::path clipFolder_;
    std::vector<Voice> voices_;
    std::vector<Pending> pending_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<PlayedSound> played_;
    std::uint64_t nextId_ = 1;
    bool deviceLost_ = false;
};

}  // namespace engine
