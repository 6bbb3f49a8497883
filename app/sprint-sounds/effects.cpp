/*
 * Synthesises six stadium sounds as sample buffers. Three helpers make raw layers: a steady damped
 * tone, filtered decaying noise and a gliding tone. The one-shot sounds mix such layers at sample
 * offsets and fade the ends, while wind and crowd shape noise sample by sample and are made into
 * loops; normalising comes last in both. Each sound has its own Noise with a fixed seed, drawn
 * from in call order, so adding or moving a layer changes the noise of those after it.
 */
#include "app/sprint-sounds/effects.h"

#include <cmath>

namespace sounds {

namespace {

constexpr float TWO_PI = 6.28318531f;

/// A damped sine of `hz` lasting `seconds`, decaying with `tau`.
Samples ring(float hz, float tau, float seconds) {
    Samples s(samplesIn(seconds));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = std::sin(TWO_PI * hz * static_cast<float>(i) / RATE) * decay(i, tau);
    return s;
}

/// Noise decaying with `tau`, band-limited to [lowHz, highHz].
Samples burst(Noise& noise, float tau, float seconds, float lowHz, float highHz) {
    Samples s(samplesIn(seconds));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = noise.next() * decay(i, tau);
    lowPass(s, highHz);
    highPass(s, lowHz);
    return s;
}

/// A sine whose pitch glides from `fromHz` to `toHz`, decaying with `tau`.
Samples thump(float fromHz, float toHz, float tau, float seconds) {
    Samples s(samplesIn(seconds));
    // Phase is summed step by step because the pitch changes. Multiplying the current pitch by the
    // elapsed time would overshoot: a glide from 160 to 50 Hz would sweep down through zero to the
    // equivalent of -60 Hz.
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(s.size());
        phase += TWO_PI * (fromHz + (toHz - fromHz) * t) / RATE;
        s[i] = std::sin(phase) * decay(i, tau);
    }
    return s;
}

}  // namespace

Samples gunshot() {
    Noise noise(0x6a11u);
    Samples s(samplesIn(1.4f));
    mixInto(s, burst(noise, 0.012f, 0.2f, 400.0f, 9000.0f), 0, 1.0f);
    mixInto(s, thump(160.0f, 50.0f, 0.06f, 0.4f), 0, 0.8f);
    // The echo off the stands: darker, later, longer.
    for (int k = 1; k <= 4; ++k) {
        // Echoes start at 0.09, 0.18, 0.27 and 0.36 s with gains 0.35, 0.175, 0.117 and 0.0875.
        // The last ends at 1.36 s, just inside the 1.4 s buffer.
        const auto at = samplesIn(0.09f * static_cast<float>(k));
        mixInto(s, burst(noise, 0.25f, 1.0f, 150.0f, 2500.0f), at, 0.35f / static_cast<float>(k));
    }
    fadeEnds(s, 0.001f);
    normalise(s, 0.9f);
    return s;
}

Samples blockRattle() {
    Noise noise(0xb10cu);
    Samples s(samplesIn(0.45f));
    const float knocks[] = {0.0f, 0.07f, 0.12f, 0.21f, 0.3f};
    for (const float at : knocks) {
        // One factor per knock moves all three partials together, keeping their ratios: at 0.9 the
        // lowest is 1620 Hz, at 1.1 it is 1980 Hz.
        const float pitch = noise.uniform(0.9f, 1.1f);
        Samples knock(samplesIn(0.12f));
        for (const float hz : {1800.0f, 2650.0f, 3900.0f})
            mixInto(knock, ring(hz * pitch, 0.018f, 0.12f), 0, 0.5f);
        mixInto(knock, burst(noise, 0.004f, 0.05f, 1000.0f, 8000.0f), 0, 0.6f);
        mixInto(s, knock, samplesIn(at), noise.uniform(0.5f, 1.0f));
    }
    fadeEnds(s, 0.002f);
    normalise(s, 0.7f);
    return s;
}

Samples blockExit() {
    Noise noise(0xe417u);
    Samples s(samplesIn(0.35f));
    mixInto(s, thump(130.0f, 55.0f, 0.05f, 0.3f), 0, 1.0f);
    mixInto(s, burst(noise, 0.06f, 0.3f, 800.0f, 5000.0f), samplesIn(0.01f), 0.5f);
    mixInto(s, ring(2300.0f, 0.02f, 0.1f), 0, 0.25f);
    fadeEnds(s, 0.002f);
    normalise(s, 0.8f);
    return s;
}

Samples footfall() {
    Noise noise(0xf007u);
    Samples s(samplesIn(0.16f));
    mixInto(s, thump(110.0f, 60.0f, 0.025f, 0.16f), 0, 1.0f);
    mixInto(s, burst(noise, 0.012f, 0.1f, 300.0f, 4000.0f), 0, 0.7f);
    fadeEnds(s, 0.002f);
    normalise(s, 0.8f);
    return s;
}

Samples wind() {
    Noise noise(0x3141u);
    Samples s(samplesIn(5.0f));
    // Noise through a low-pass whose cut-off drifts: gusts.
    float low = 0.0f, band = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        // The product of sines stays within -1 and 1, so gust lies between 0.2 and 1.0 and the
        // cut-off below between 480 and 1200 Hz.
        const float gust =
            0.6f + 0.4f * std::sin(TWO_PI * 0.37f * t) * std::sin(TWO_PI * 0.13f * t);
        const float a = std::exp(-TWO_PI * (300.0f + 900.0f * gust) / RATE);
        low = (1.0f - a) * noise.next() + a * low;
        // A leaky sum that favours the lowest frequencies: a constant input would settle at 200
        // times its value, hence the 0.01 below. The high-pass after the loop reduces the slow
        // drift this leaves.
        band = 0.995f * band + low;
        s[i] = (low * 0.7f + band * 0.01f) * gust;
    }
    highPass(s, 60.0f);
    makeLoop(s, 1.0f);
    normalise(s, 0.6f);
    return s;
}

Samples crowd() {
    Noise noise(0xc4e3u);
    Samples s(samplesIn(7.0f));
    // A murmur: voiced noise, swelling and falling in many overlapping voices.
    for (int v = 0; v < 40; ++v) {
        Samples voice(samplesIn(7.0f));
        const float formant = noise.uniform(400.0f, 1400.0f);
        const float rate = noise.uniform(0.3f, 1.2f);
        const float phase = noise.uniform(0.0f, TWO_PI);
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const float t = static_cast<float>(i) / RATE;
            voice[i] = noise.next() * (0.5f + 0.5f * std::sin(TWO_PI * rate * t + phase));
        }
        lowPass(voice, formant * 1.5f);
        highPass(voice, formant * 0.5f);
        mixInto(s, voice, 0, 1.0f);
    }
    // Shouts: sung vowels gliding up, here and there.
    for (int k = 0; k < 24; ++k) {
        const float start = noise.uniform(0.0f, 6.2f);
        const float length = noise.uniform(0.4f, 0.9f);
        const float pitch = noise.uniform(220.0f, 520.0f);
        Samples shout(samplesIn(length));
        float phase = 0.0f;
        for (std::size_t i = 0; i < shout.size(); ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(shout.size());
            // t runs from 0 to 1 over the shout, so the pitch ends about 25% higher and the wobble
            // makes six cycles at any length: 15 a second in a 0.4 s shout.
            phase +=
                TWO_PI * pitch * (1.0f + 0.25f * t + 0.02f * std::sin(TWO_PI * 6.0f * t)) / RATE;
            // Squared below, it is practically zero at both ends, so a shout comes and goes
            // without a click.
            const float envelope = std::sin(3.14159265f * t);
            shout[i] =
                (std::sin(phase) + 0.5f * std::sin(2.0f * phase) + 0.3f * std::sin(3.0f * phase)) *
                envelope * envelope;
        }
        lowPass(shout, 2500.0f);
        mixInto(s, shout, samplesIn(start), 0.6f);
    }
    highPass(s, 120.0f);
    makeLoop(s, 1.0f);
    normalise(s, 0.6f);
    return s;
}

}  // namespace sounds
