/*
 * Builds clips of 16-bit samples from two sources. One path scales floats in memory to 16 bits.
 * The other has SDL read a WAV file and converts its sample format, keeping the file's rate and
 * channel count. Failures while reading or converting surface as AudioError, before a clip exists.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL2/SDL.h>

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate,
                     int channels)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      sampleRate_(sampleRate),
      channels_(channels) {}

float AudioClip::length() const {
    if (sampleRate_ <= 0 || channels_ <= 0)
        return 0.0f;
    // The vector holds one value per channel, so dividing by the channel count gives frames: 88200
    // stereo values are 44100 frames, which last 1 second at 44100 Hz.
    return static_cast<float>(samples_.size() / static_cast<std::size_t>(channels_)) /
           static_cast<float>(sampleRate_);
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::string name,
                                                        std::span<const float> mono,
                                                        int sampleRate) {
    std::vector<std::int16_t> samples(mono.size());
    std::transform(mono.begin(), mono.end(), samples.begin(), [](float s) {
        // Clamping comes first so the scaled value fits 16 bits: 1.5 becomes 1.0 and then 32767,
        // and -1.0 becomes -32767.
        return static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples), sampleRate, 1);
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& file) {
    const std::string where = file.string();
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    // SDL reads WAV files without its audio subsystem being up.
    if (!SDL_LoadWAV(where.c_str(), &wav, &data, &bytes))
        throw AudioError("cannot read sound " + where + ": " + SDL_GetError());
    // Frees SDL's buffer on each way out from here on, the throws included.
    const std::unique_ptr<Uint8, void (*)(Uint8*)> owned(data, SDL_FreeWAV);
    if (wav.channels < 1 || wav.channels > 2 || wav.freq <= 0)
        throw AudioError("cannot read sound " + where + ": only mono or stereo is played");
    if (bytes == 0)
        throw AudioError("cannot read sound " + where + ": it holds no samples");

    SDL_AudioCVT cvt;
    // Channels and rate are the same on both sides, so just the sample format changes. The result
    // is 0 when the data already is in the system's 16-bit format.
    const int built = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS,
                                        wav.channels, wav.freq);
    if (built < 0)
        throw AudioError("cannot read sound " + where + ": " + SDL_GetError());
    // SDL converts in place, so the buffer must have room for the grown data: 1000 bytes of 8-bit
    // sound become 2000.
    std::vector<Uint8> buffer(static_cast<std::size_t>(bytes) *
                              static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), data, bytes);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(bytes);
    if (built > 0 && SDL_ConvertAudio(&cvt) != 0)
        throw AudioError("cannot read sound " + where + ": " + SDL_GetError());
    // SDL_ConvertAudio sets len_cvt, so without a conversion the size is still that of the input.
    const std::size_t converted = built > 0 ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
    std::vector<std::int16_t> samples(converted / sizeof(std::int16_t));
    if (samples.empty())
        throw AudioError("cannot read sound " + where + ": it holds no samples");
    std::memcpy(samples.data(), buffer.data(), samples.size() * sizeof(std::int16_t));
    return std::make_shared<const AudioClip>(file.stem().string(), std::move(samples), wav.freq,
                                             wav.channels);
}

}  // namespace engine
