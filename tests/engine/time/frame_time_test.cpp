// The clock converts a frame time (and the time scale) once and reuses it while they stay the
// same: any sequence of frame times and scales must count exactly as converting each anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/routine/duration.h"
#include "engine/time/time.h"

namespace {

TEST(FrameTime, EverySequenceOfFrameTimesAndScalesCountsExactly) {
    struct Frame {
        float dt;
        float scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Frame frames[] = {
        {1.0f / 60.0f, 1.0f},  {1.0f / 60.0f, 1.0f}, {1.0f / 60.0f, 0.25f}, {1.0f / 60.0f, 0.25f},
        {1.0f / 30.0f, 0.25f}, {1.0f / 60.0f, 1.0f}, {0.0f, 1.0f},          {nan, 1.0f},
        {nan, 1.0f},           {0.1f, 0.0f},         {0.1f, 3.0f},          {1.0f / 60.0f, 1.0f},
    };
    engine::Time time;
    std::int64_t real = 0;
    std::int64_t game = 0;
    const std::int64_t noLimit = std::numeric_limits<std::int64_t>::max();
    for (const Frame& f : frames) {
        time.setTimeScale(f.scale);
        const std::int64_t scaled = engine::scaledDurationNs(f.dt, time.timeScale());
        EXPECT_EQ(time.beginFrame(f.dt, noLimit), scaled) << f.dt << " x " << f.scale;
        real += engine::durationNs(f.dt);
        game += scaled;
        EXPECT_EQ(time.realNs(), real) << f.dt << " x " << f.scale;
        EXPECT_EQ(time.gameNs(), game) << f.dt << " x " << f.scale;
        EXPECT_EQ(time.deltaNs(), scaled);
    }
    // A frame longer than the limit is cut to it, and the limit does not stick.
    time.setTimeScale(1.0f);
    EXPECT_EQ(time.beginFrame(1.0f / 60.0f, 1000), 1000);
    EXPECT_EQ(time.beginFrame(1.0f / 60.0f, noLimit), engine::durationNs(1.0f / 60.0f));
}

}  // namespace
