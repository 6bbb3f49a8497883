/*
 * Turns requests from sources into backend voices and keeps those voices up to date. Each start
 * gets a fresh id, written both to the source and to its pending entry or voice; that id decides
 * later whether an entry still belongs to the source's current playback. Immediate starts reach
 * the backend at once, while delayed ones wait in pending_ until update finds them due. update
 * runs from the frame loop's render hook, where it also drops finished voices and sends changed
 * volume and pan to the backend.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_audio_backend.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/time/frame_loop.h"
#include "engine/time/time.h"

namespace engine {

namespace {

/// How far a source to one side swings the sound: not all the way, as a pair of ears hears.
constexpr float PAN_REACH = 0.8f;

// Non-finite values must be caught first, since clamping a NaN would give NaN back.
float playableVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend, const Time& time, Log* log)
    : backend_(std::move(backend)), time_(time), log_(log) {}

AudioSystem::~AudioSystem() = default;

std::unique_ptr<AudioSystem> AudioSystem::withDevice(const Time& time, Log* log) {
    try {
        auto backend = std::make_unique<MixerAudioBackend>();
        if (log)
            log->info("sound through the {} driver", backend->driver());
        return std::make_unique<AudioSystem>(std::move(backend), time, log);
    } catch (const AudioError& e) {
        if (log)
            log->warn("{}; the game runs silent", e.what());
    }
    return silent(time, log);
}

std::unique_ptr<AudioSystem> AudioSystem::silent(const Time& time, Log* log) {
    return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>(), time, log);
}

void AudioSystem::attachTo(FrameLoop& loop) {
    loop.addHook(FrameHook::Render, [this] { update(); });
}

std::shared_ptr<const AudioClip> AudioSystem::clip(std::string_view name) {
    if (auto found = clips_.find(name); found != clips_.end())
        return found->second;
    std::shared_ptr<const AudioClip> loaded;
    try {
        loaded = AudioClip::load(clipFolder_ / (std::string(name) + ".wav"));
    } catch (const AudioError& e) {
        if (log_)
            log_->error("{}; that sound stays silent", e.what());
    }
    // A failed load is stored as null too, so later requests for that name find the entry and
    // neither read the file nor log again.
    clips_.emplace(std::string(name), loaded);
    return loaded;
}

bool AudioSystem::audible() const {
    return backend_->audible();
}

void AudioSystem::loseDevice(std::string_view why) {
    if (deviceLost_)
        return;
    deviceLost_ = true;
    if (log_)
        log_->warn("the sound device went away ({}); the game runs silent from now on", why);
    // The voices carry on in silence, so sources still finish when their clips would.
    auto silence = std::make_unique<NullAudioBackend>();
    // Voice numbers belong to the backend that gave them out, so each entry needs a new one from
    // the silent backend. The entry's id stays the same, so stop and isPlaying still find it.
    // Volume 0 is enough here, as nothing is heard.
    for (Voice& v : voices_) {
        const Ref<AudioSource>& s = v.source;
        v.backendVoice =
            s && s->clip ? silence->play(*s->clip, s->loop, 0.0f, 0.0f) : AudioBackend::NO_VOICE;
    }
    backend_ = std::move(silence);
}

std::pair<float, float> AudioSystem::mix(const AudioSource& source) const {
    const float volume = playableVolume(source.volume);
    if (!source.spatial)
        return {volume, 0.0f};
    const AudioListener* ears = nullptr;
    // Walks from the newest listener back, passing over dead and inactive ones, so an earlier
    // listener takes over when the latest cannot hear. With none left, spatial sources play
    // centred at their own volume.
    for (auto it = listeners_.rbegin(); it != listeners_.rend() && !ears; ++it)
        if (*it && (*it)->isActiveAndEnabled())
            ears = it->get();
    if (!ears)
        return {volume, 0.0f};
    const glm::vec3 offset = source.transform().position() - ears->transform().position();
    const float distance = glm::length(offset);
    if (distance >= source.maxDistance)
        return {0.0f, 0.0f};
    // The floor keeps the gain positive when minDistance is zero or negative.
    const float near = std::max(source.minDistance, 1e-3f);
    // With minDistance 5, a source 20 away plays at 5 / 20 = 0.25 of its volume. At the default
    // maxDistance of 250 the level has fallen to 0.02 before the check above cuts it to silence.
    const float gain = distance <= near ? 1.0f : near / distance;
    // The dot product with the right axis is 1 for a source directly to the right, giving pan 0.8,
    // and 0 for one straight ahead. A source almost on top of the listener has no usable direction
    // and is centred.
    const float side =
        distance > 1e-4f ? glm::dot(offset / distance, ears->transform().right()) : 0.0f;
    return {volume * gain, std::clamp(side, -1.0f, 1.0f) * PAN_REACH};
}

// The old playback is stopped before the clip is checked, so playing with a null clip still
// silences the source.
void AudioSystem::start(AudioSource& source, float delaySeconds) {
    stop(source);
    if (!source.clip)
        return;
    const std::uint64_t id = nextId_++;
    source.playback_ = id;
    // Zero, negative and non-finite delays start at once. A delay of 0.25 s is stored as the
    // present game time plus 250,000,000 ns.
    if (std::isfinite(delaySeconds) && delaySeconds > 0.0f) {
        const auto delayNs = static_cast<std::int64_t>(std::llround(delaySeconds * 1e9));
        pending_.push_back(Pending{id, source.selfRef<AudioSource>(), time_.gameNs() + delayNs});
        return;
    }
    begin(source, id);
}

// Needs a non-null clip, which both callers check. The sound is recorded even when the backend has
// no voice to give, so played() can list a sound for which isPlaying is false.
void AudioSystem::begin(AudioSource& source, std::uint64_t id) {
    const auto [volume, pan] = mix(source);
    const AudioBackend::Voice voice = backend_->play(*source.clip, source.loop, volume, pan);
    record(source, volume, pan);
    if (voice != AudioBackend::NO_VOICE)
        voices_.push_back(Voice{id, source.selfRef<AudioSource>(), voice, volume, pan});
}

void AudioSystem::record(const AudioSource& source, float volume, float pan) {
    if (played_.size() >= MAX_RECORDED)
        return;
    played_.push_back(PlayedSound{source.clip->name(), source.object().name(), time_.time(),
                                  time_.frameCount(), time_.fixedStepCount(), volume, pan,
                                  source.loop});
}

// Clears the playback whether it is still waiting or already sounding. An id whose voice has
// finished and been dropped matches nothing, so stopping again is harmless.
void AudioSystem::stop(AudioSource& source) {
    const std::uint64_t id = source.playback_;
    if (id == 0)
        return;
    source.playback_ = 0;
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
    for (const Voice& v : voices_)
        if (v.id == id)
            backend_->stop(v.backendVoice);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

bool AudioSystem::isPlaying(const AudioSource& source) const {
    const std::uint64_t id = source.playback_;
    // A delayed start has an id but no voice yet, so it does not count as playing.
    return id != 0 && std::any_of(voices_.begin(), voices_.end(), [this, id](const Voice& v) {
               return v.id == id && backend_->playing(v.backendVoice);
           });
}

void AudioSystem::addListener(Ref<AudioListener> listener) {
    listeners_.push_back(std::move(listener));
}

void AudioSystem::removeListener(const AudioListener& listener) {
    // Dead references are cleared out along the way.
    std::erase_if(listeners_,
                  [&listener](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
}

void AudioSystem::update() {
    if (!deviceLost_ && backend_->deviceLost())
        loseDevice("the device was removed");
    // Time moves on before the due starts begin, so a new voice is not aged by the frame that
    // preceded it. The backend gets unscaled time, whereas delays are measured in game time.
    backend_->advance(time_.unscaledDeltaTime());
    // Starts due this frame, oldest first; a start may not add to the list it walks.
    std::vector<Pending> due;
    std::erase_if(pending_, [this, &due](const Pending& p) {
        // Entries whose source is gone also leave the list here; the loop below then skips them.
        if (p.source && p.startNs > time_.gameNs())
            return false;
        due.push_back(p);
        return true;
    });
    for (const Pending& p : due)
        if (p.source && p.source->playback_ == p.id && p.source->clip)
            begin(*p.source, p.id);

    // Must run before the loop below, which dereferences each remaining voice's source without
    // checking it.
    std::erase_if(voices_, [this](const Voice& v) {
        if (!v.source || !backend_->playing(v.backendVoice)) {
            backend_->stop(v.backendVoice);
            return true;
        }
        return false;
    });
    for (Voice& v : voices_) {
        const auto [volume, pan] = mix(*v.source);
        // Compares with the values last applied, so a voice whose mix has not changed costs no
        // backend call.
        if (volume == v.volume && pan == v.pan)
            continue;
        backend_->set(v.backendVoice, volume, pan);
        v.volume = volume;
        v.pan = pan;
    }
}

}  // namespace engine
