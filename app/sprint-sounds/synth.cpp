/*
 * Clips are plain float buffers that the functions here filter, mix, scale and trim in place, so
 * the order of calls shapes the result. Nothing bounds the samples on the way: mixing may push
 * them past 1.0, and normalise() brings them back under a chosen peak. writeWav() comes last and
 * clamps whatever is still outside [-1, 1].
 */
#include "app/sprint-sounds/synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace sounds {

namespace {

constexpr float TWO_PI = 6.28318531f;

// Gives the share of the old output a one-pole filter keeps per sample: 1000 Hz gives about 0.75,
// and lower cut-offs come closer to 1.
float poleFor(float hz) {
    return std::exp(-TWO_PI * hz / static_cast<float>(RATE));
}

}  // namespace

float Noise::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly: 0 gives -1, and the largest value stays just below 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

std::size_t samplesIn(float seconds) {
    return static_cast<std::size_t>(std::lround(seconds * static_cast<float>(RATE)));
}

float decay(std::size_t i, float tau) {
    return std::exp(-static_cast<float>(i) / (tau * static_cast<float>(RATE)));
}

void lowPass(Samples& s, float hz) {
    const float a = poleFor(hz);
    float y = 0.0f;
    for (float& x : s) {
        y = (1.0f - a) * x + a * y;
        x = y;
    }
}

void highPass(Samples& s, float hz) {
    const float a = poleFor(hz);
    float low = 0.0f;
    for (float& x : s) {
        // The low-passed signal must be updated from x before x is overwritten.
        low = (1.0f - a) * x + a * low;
        x -= low;
    }
}

void mixInto(Samples& into, const Samples& source, std::size_t at, float gain) {
    if (at >= into.size())
        return;
    const std::size_t n = std::min(source.size(), into.size() - at);
    for (std::size_t i = 0; i < n; ++i)
        into[at + i] += source[i] * gain;
}

void normalise(Samples& s, float peak) {
    float loudest = 0.0f;
    for (float x : s)
        loudest = std::max(loudest, std::fabs(x));
    // Silence has no peak to scale by and would divide by zero.
    if (loudest <= 0.0f)
        return;
    for (float& x : s)
        x *= peak / loudest;
}

void makeLoop(Samples& s, float seconds) {
    // At most half the clip, so the head and the tail never overlap.
    const std::size_t n = std::min(samplesIn(seconds), s.size() / 2);
    const std::size_t tail = s.size() - n;
    for (std::size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        // The squared gains add up to 1, which holds the loudness steady for noise-like sound. At
        // i = 0 the result is s[tail], the sample that followed the new last one.
        s[i] = s[i] * std::sqrt(t) + s[tail + i] * std::sqrt(1.0f - t);
    }
    s.resize(tail);
}

void fadeEnds(Samples& s, float seconds) {
    const std::size_t n = std::min(samplesIn(seconds), s.size() / 2);
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

void writeWav(const std::filesystem::path& file, std::span<const float> samples) {
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            out.put(static_cast<char>((v >> (8 * b)) & 0xffu));
    };
    const auto u16 = [&out](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xffu));
        out.put(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 header bytes plus the data.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(RATE);
    u32(RATE * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float x : samples) {
        const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace sounds
