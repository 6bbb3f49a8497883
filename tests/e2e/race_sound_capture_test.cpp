// The game in a window with a sound device: SDL's disk driver writes what the game mixes to a
// file, which is read back to hear the menu music and the gun's bang when the race starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/session_fixture.h"

namespace {

using test_support::runTool;

/// What the game asks SDL_mixer for: 44.1 kHz, 16-bit, stereo.
constexpr int RATE = 44100;
constexpr int CHANNELS = 2;
constexpr double WINDOW_SECONDS = 0.05;

/// Seconds since midnight of a log line ("2027-01-01 21:20:03.125 [info] ...") that holds
/// `text`; none when no line does.
std::optional<double> loggedAt(const std::string& log, const std::string& text) {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) == std::string::npos || line.size() < 23)
            continue;
        const double h = std::stod(line.substr(11, 2)), m = std::stod(line.substr(14, 2));
        return h * 3600.0 + m * 60.0 + std::stod(line.substr(17, 6));
    }
    return std::nullopt;
}

/// Root mean square of each 50 ms of the capture, both channels, full scale 1.
std::vector<double> loudness(const std::filesystem::path& capture) {
    std::ifstream in(capture, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);)
        samples.push_back(s);
    const auto window = static_cast<std::size_t>(RATE * WINDOW_SECONDS) * CHANNELS;
    std::vector<double> rms;
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0.0;
        for (std::size_t k = at; k < at + window; ++k)
            sum += (samples[k] / 32768.0) * (samples[k] / 32768.0);
        rms.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    return rms;
}

double loudest(const std::vector<double>& rms, double from, double to) {
    double most = 0.0;
    for (double t = std::max(from, 0.0); t < to && t / WINDOW_SECONDS < rms.size();
         t += WINDOW_SECONDS)
        most = std::max(most, rms[static_cast<std::size_t>(t / WINDOW_SECONDS)]);
    return most;
}

double mean(const std::vector<double>& rms, double from, double to) {
    double sum = 0.0;
    int n = 0;
    for (double t = std::max(from, 0.0); t < to && t / WINDOW_SECONDS < rms.size();
         t += WINDOW_SECONDS, ++n)
        sum += rms[static_cast<std::size_t>(t / WINDOW_SECONDS)];
    return n > 0 ? sum / n : 0.0;
}

TEST(RaceSoundCapture, TheMenusPlayMusicAndTheGunIsALoudOnsetWhenTheRaceStarts) {
    game::test_support::TempDataDir scratch;
    const auto capture = scratch.path() / "sound.raw";
    const auto data = scratch.path() / "data";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    // No screen is needed: the window is drawn off screen.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const auto script =
        std::filesystem::path(SPRINT_SOURCE_DIR) / "tests/e2e/scripts/race_sounds.txt";
    const auto run =
        runTool("sprint", {"--windowed", "--data-dir", data.string(), "--script", script.string()},
                scratch.path(), {test_support::SYSTEM_GL_LEAKS_ALLOWED});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string log = test_support::readWholeFile(data / "log.txt");
    const auto opened = loggedAt(log, "sound through the disk driver");
    const auto gun = loggedAt(log, "the gun fires");
    ASSERT_TRUE(opened) << log;
    ASSERT_TRUE(gun) << log;
    // The disk driver writes at the device's pace from the moment it opens.
    const double gunAt = *gun - *opened;
    const std::vector<double> rms = loudness(capture);
    ASSERT_GT(rms.size() * WINDOW_SECONDS, gunAt + 1.0) << "the capture runs past the gun";

    // The music starts with the game scene, after the consent scene.
    const auto music = loggedAt(log, "playing first track");
    ASSERT_TRUE(music) << log;
    const double musicAt = *music - *opened;
    EXPECT_LT(mean(rms, 0.0, musicAt - 0.1), 0.001) << "no sound before the music";
    EXPECT_GT(mean(rms, musicAt + 0.3, musicAt + 1.3), 0.005) << "the menu music";
    // Just before the gun only the crowd murmurs (the set command is 2 s earlier); the
    // gun's bang stands far above it. The window allows for the log's and the driver's
    // clocks drifting apart on a loaded machine.
    const double before = mean(rms, gunAt - 0.9, gunAt - 0.35);
    const double bang = loudest(rms, gunAt - 0.3, gunAt + 0.4);
    EXPECT_GT(bang, 0.03) << "gun at " << gunAt << " s";
    EXPECT_GT(bang, 4.0 * before) << "gun at " << gunAt << " s, murmur " << before;
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
