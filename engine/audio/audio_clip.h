#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

/// A sound file that cannot be read; what() names the file and the reason.
class AudioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// A sound held in memory: 16-bit samples, mono or interleaved stereo, at its own rate.
/// Immutable once made; shared by every source that plays it.
class AudioClip {
  public:
    /// Reads a WAV file (any format SDL reads, converted to 16-bit). Throws AudioError for a
    /// missing, unreadable or damaged file, or one without samples.
    static std::shared_ptr<const AudioClip> load(const std::filesystem::path& file);
    /// A clip of mono samples in [-1, 1] (clipped) at `sampleRate` per second.
    static std::shared_ptr<const AudioClip> fromSamples(std::string name,
                                                        std::span<const float> mono,
                                                        int sampleRate);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    /// Seconds of sound.
    float length() const;

    AudioClip(std::string name, std::vector<std::int16_t> samples, int sampleRate, int channels);

  private:
    std::string name_;
    std::vector<std::int16_t> samples_;
    int sampleRate_;
    int channels_;
};

}  // namespace engine
