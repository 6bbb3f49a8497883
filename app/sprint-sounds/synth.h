#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// Building blocks of the game's sounds: a repeatable noise source, envelopes, simple filters
// and the WAV writer. Every sound is made from these and a fixed seed, so a build makes the
// same files, sample for sample.
namespace sounds {

/// Samples per second of every clip: enough for a gun's crack, half the size of CD rate.
inline constexpr int RATE = 22050;

using Samples = std::vector<float>;

/// Noise from a fixed seed (xorshift), the same on every machine.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    /// Uniform in [-1, 1).
    float next();
    /// Uniform in [lo, hi).
    float uniform(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }

  private:
    std::uint32_t state_;
};

/// Samples in `seconds`.
std::size_t samplesIn(float seconds);
/// e^(-t/tau) at sample i.
float decay(std::size_t i, float tau);
/// A one-pole low-pass with cut-off `hz`, applied in place.
void lowPass(Samples& s, float hz);
/// A one-pole high-pass with cut-off `hz`, applied in place.
void highPass(Samples& s, float hz);
/// Adds `source` into `into` from sample `at` on, times `gain`.
void mixInto(Samples& into, const Samples& source, std::size_t at, float gain);
/// Scales so the loudest sample is `peak`.
void normalise(Samples& s, float peak);
/// Makes the end flow into the start: the last `seconds` are faded over the first ones and
/// cut off, so the clip loops without a click.
void makeLoop(Samples& s, float seconds);
/// A short fade at both ends, so a clip starts and stops without a click.
void fadeEnds(Samples& s, float seconds);
/// Writes 16-bit mono PCM. Throws std::runtime_error when the file cannot be written.
void writeWav(const std::filesystem::path& file, std::span<const float> samples);

}  // namespace sounds
