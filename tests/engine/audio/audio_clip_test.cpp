/*
 * Writes small WAV files into a temporary folder and loads them back through AudioClip, comparing
 * name, channels, length and one sample with what was written. Files that are absent, malformed or
 * without frames must be refused with an AudioError.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

void writeWav(const std::filesystem::path& file, int rate, int channels, int frames) {
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(frames * channels * 2);
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out << "data";
    u32(bytes);
    for (int i = 0; i < frames * channels; ++i)
        u16(static_cast<std::uint16_t>(i * 7));
}

TEST(AudioClip, ReadsWavFilesAndRefusesBadOnes) {
    testing_support::TempDir dir;
    writeWav(dir.path() / "gun.wav", 22050, 1, 11025);
    writeWav(dir.path() / "crowd.wav", 44100, 2, 4410);
    const auto gun = AudioClip::load(dir.path() / "gun.wav");
    EXPECT_EQ(gun->name(), "gun");
    EXPECT_FLOAT_EQ(gun->length(), 0.5f);
    // Sample i is written as i * 7, so index 3 holds 21.
    EXPECT_EQ(gun->samples()[3], 21);
    const auto crowd = AudioClip::load(dir.path() / "crowd.wav");
    EXPECT_EQ(crowd->channels(), 2);
    EXPECT_FLOAT_EQ(crowd->length(), 0.1f);

    std::ofstream(dir.path() / "garbage.wav") << "not a sound at all";
    writeWav(dir.path() / "empty.wav", 22050, 1, 0);
    for (const char* bad : {"absent.wav", "garbage.wav", "empty.wav"}) {
        try {
            AudioClip::load(dir.path() / bad);
            // Reached only if load returns; an exception of another type leaves the loop and fails
            // the test as well.
            ADD_FAILURE() << bad << " was read";
        } catch (const AudioError& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace engine
