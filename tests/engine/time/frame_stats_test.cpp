/*
 * Feeds frame times in seconds to FrameStats under screen names and checks the summary, one line
 * per screen in milliseconds.
 */
#include "engine/time/frame_stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

TEST(FrameStats, SumsUpEachScreensFramesAndSkipsTheGapsBetweenScreens) {
    FrameStats stats;
    for (int ms = 100; ms >= 1; --ms)
        stats.add("Race Screen", static_cast<float>(ms) * 1e-3f);
    stats.add("Menu", 0.016f);
    stats.add("", 5.0f);
    stats.add("Menu", NAN);
    const auto lines = stats.summary();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Menu: 1 frames, mean 16.0 ms, 95% within 16.0 ms, slowest 16.0 ms");
    // The times add up to 5050 ms over 100 frames, and 95 of them are within 95 ms.
    EXPECT_EQ(lines[1],
              "Race Screen: 100 frames, mean 50.5 ms, 95% within 95.0 ms, slowest 100.0 ms");
}

}  // namespace
}  // namespace engine
