#include "engine/audio/mixer_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/audio/audio_clip.h"

namespace engine {

namespace {

/// 44.1 kHz stereo, and a buffer of about 23 ms: short enough that the gun lands with the
/// picture, long enough that software GL frames do not starve the device.
constexpr int DEVICE_RATE = 44100;
constexpr int DEVICE_BUFFER = 1024;
constexpr int CHANNEL_BITS = 8;
constexpr int STOP_FADE_MS = 15;

/// Constant-power pan, scaled so the middle plays both sides at full level.
std::pair<Uint8, Uint8> panning(float pan) {
    const float theta = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    const auto side = [](float g) {
        return static_cast<Uint8>(
            std::lround(std::clamp(g * std::sqrt(2.0f), 0.0f, 1.0f) * 255.0f));
    };
    return {side(std::cos(theta)), side(std::sin(theta))};
}

/// Sees SDL's device removals as they are queued, so no one has to route them here.
int watchRemoval(void* lost, SDL_Event* event) {
    if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0)
        static_cast<std::atomic<bool>*>(lost)->store(true);
    return 0;
}

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

/// A clip in the device's format; the chunk points into `bytes`.
struct MixerAudioBackend::Converted {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
    ~Converted() {
        if (chunk)
            Mix_FreeChunk(chunk);
    }
};

MixerAudioBackend::MixerAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw AudioError(std::string("no sound: ") + SDL_GetError());
    if (Mix_OpenAudio(DEVICE_RATE, AUDIO_S16SYS, 2, DEVICE_BUFFER) != 0) {
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw AudioError("no sound device: " + why);
    }
    Mix_AllocateChannels(CHANNELS);
    channelVoice_.assign(CHANNELS, NO_VOICE);
    SDL_AddEventWatch(watchRemoval, &lost_);
}

MixerAudioBackend::~MixerAudioBackend() {
    SDL_DelEventWatch(watchRemoval, &lost_);
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudioBackend::driver() const {
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

Mix_Chunk* MixerAudioBackend::chunkFor(const AudioClip& clip) {
    if (auto found = chunks_.find(&clip); found != chunks_.end())
        return found->second->chunk;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    SDL_AudioCVT cvt;
    const int built =
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()),
                          clip.sampleRate(), format, static_cast<Uint8>(channels), rate);
    auto converted = std::make_unique<Converted>();
    const std::size_t bytes = clip.samples().size() * sizeof(std::int16_t);
    if (built < 0 || bytes == 0)
        return nullptr;
    converted->bytes.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(converted->bytes.data(), clip.samples().data(), bytes);
    Uint32 length = static_cast<Uint32>(bytes);
    if (built > 0) {
        cvt.buf = converted->bytes.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0)
            return nullptr;
        length = static_cast<Uint32>(cvt.len_cvt);
    }
    converted->chunk = Mix_QuickLoad_RAW(converted->bytes.data(), length);
    Mix_Chunk* chunk = converted->chunk;
    chunks_.emplace(&clip, std::move(converted));
    return chunk;
}

AudioBackend::Voice MixerAudioBackend::play(const AudioClip& clip, bool loop, float volume,
                                            float pan) {
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk)
        return NO_VOICE;
    // The level and pan go on the free channel first, so the first samples play at them.
    int channel = 0;
    while (channel < CHANNELS && Mix_Playing(channel) != 0)
        ++channel;
    if (channel == CHANNELS)
        return NO_VOICE;
    Mix_Volume(channel, mixVolume(volume));
    const auto [left, right] = panning(pan);
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) != channel)
        return NO_VOICE;
    const Voice voice = (next_++ << CHANNEL_BITS) | static_cast<Voice>(channel);
    channelVoice_[static_cast<std::size_t>(channel)] = voice;
    return voice;
}

int MixerAudioBackend::channelOf(Voice voice) const {
    const int channel = static_cast<int>(voice & ((Voice{1} << CHANNEL_BITS) - 1));
    if (voice == NO_VOICE || channel >= CHANNELS ||
        channelVoice_[static_cast<std::size_t>(channel)] != voice || Mix_Playing(channel) == 0)
        return -1;
    return channel;
}

void MixerAudioBackend::set(Voice voice, float volume, float pan) {
    const int channel = channelOf(voice);
    if (channel < 0)
        return;
    Mix_Volume(channel, mixVolume(volume));
    const auto [left, right] = panning(pan);
    Mix_SetPanning(channel, left, right);
}

void MixerAudioBackend::stop(Voice voice) {
    // A sound cut off mid-wave clicks; a fade this short is heard as a stop.
    const int channel = channelOf(voice);
    if (channel < 0)
        return;
    Mix_FadeOutChannel(channel, STOP_FADE_MS);
    // The voice is over for its owner; the channel stays busy until the fade ends.
    channelVoice_[static_cast<std::size_t>(channel)] = NO_VOICE;
}

bool MixerAudioBackend::playing(Voice voice) const {
    return channelOf(voice) >= 0;
}

}  // namespace engine
