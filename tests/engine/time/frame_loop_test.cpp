/*
 * Drives an engine::FrameLoop with its clock and routine scheduler frame by frame, and checks how
 * many physics steps run, what the clocks read and in which order the stages come. Loop bundles
 * these parts with RecordingStages, whose callbacks take the place of game code and note the clock
 * inside a step. A frame time given to runFrame is multiplied by the time scale, added to the time
 * already owed and paid off in steps of 0.01 s; the expected counts follow from that.
 */
#include "engine/time/frame_loop.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/routine/routine_scheduler.h"
#include "engine/time/time.h"

namespace {

using engine::FrameHook;

/// Records the stages the loop drives and what the clocks read inside them.
struct RecordingStages : engine::FrameStages {
    // Set by Loop's constructor before a frame can run; runFixedUpdate reads it without a null
    // check.
    engine::Time* time = nullptr;
    // Optional: while it is null the stages write no names, so only the test of the order sets it.
    std::vector<std::string>* log = nullptr;
    int fixedUpdates = 0;
    std::vector<float> fixedDeltaSeen;
    std::vector<float> fixedTimeSeen;

    void runFixedUpdate() override {
        ++fixedUpdates;
        fixedDeltaSeen.push_back(time->deltaTime());
        fixedTimeSeen.push_back(time->time());
        if (log)
            log->push_back("fixedUpdate");
    }
    void runUpdate() override {
        if (log)
            log->push_back("update");
    }
    void runLateUpdate() override {
        if (log)
            log->push_back("lateUpdate");
    }
    void flushDestroyed() override {
        if (log)
            log->push_back("destroy");
    }
};

struct Loop {
    engine::Time time;
    engine::RoutineScheduler routines;
    RecordingStages stages;
    // Must stay below the three members it is built from, since members are initialised in
    // declaration order.
    engine::FrameLoop loop{time, routines, stages};
    Loop() { stages.time = &time; }
};

// Time left over after the whole steps must carry into the next frame. At scale 0.15, 100 frames
// of 1/60 s owe 0.25 s, so 25 steps, although a single frame owes only 0.0025 s. The case of 60000
// frames is 1000 s long, so that even a tiny error per frame would show in the count.
TEST(FrameLoop, PhysicsStepsOwedByScaledTimeDoNotDrift) {
    struct Case {
        float dt, scale;
        int frames;
        int steps;
    };
    // Exact counts: 100 frames of 1/60 s are 1.6667 s, so 166 whole steps of 0.01 s.
    const Case cases[] = {
        {1.0f / 60.0f, 1.0f, 100, 166}, {1.0f / 60.0f, 0.15f, 100, 25},
        {1.0f / 60.0f, 4.0f, 100, 666}, {1.0f / 60.0f, 0.0f, 100, 0},
        {0.01f, 1.0f, 1000, 1000},      {0.02f, 0.5f, 100, 100},
        {0.005f, 1.0f, 7, 3},           {1.0f / 60.0f, 1.0f, 60000, 100000},
        {0.1f, 0.15f, 1000, 1500},      {1.0f / 30.0f, 0.15f, 300, 150},
    };
    for (const Case& c : cases) {
        Loop l;
        l.time.setTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i)
            l.loop.runFrame(c.dt);
        EXPECT_EQ(l.stages.fixedUpdates, c.steps) << "dt " << c.dt << " scale " << c.scale;
        EXPECT_EQ(l.time.fixedStepCount(), c.steps);
    }
}

TEST(FrameLoop, StepsPerFrameFollowTheAccumulator) {
    Loop l;
    std::vector<int> perFrame;
    for (int i = 0; i < 6; ++i) {
        l.loop.runFrame(1.0f / 60.0f);
        perFrame.push_back(l.loop.stepsLastFrame());
    }
    // The owed time grows by 16.67 ms a frame, so the totals after each frame are 1, 3, 5, 6, 8
    // and 10 whole steps, and these are the differences.
    EXPECT_EQ(perFrame, (std::vector<int>{1, 2, 2, 1, 2, 2}));
}

TEST(FrameLoop, LongFramesAreCappedForClocksAndStepsAlike) {
    Loop l;
    l.time.setTimeScale(4.0f);
    l.loop.runFrame(1.0f / 30.0f);  // owes 13.3 steps; the cap is 10
    EXPECT_EQ(l.loop.stepsLastFrame(), 10);
    // Ten steps of 0.01 s are all the game time this frame may add; the real frame time below is
    // not cut.
    EXPECT_FLOAT_EQ(l.time.deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(l.time.time(), 0.1f);
    EXPECT_FLOAT_EQ(l.time.unscaledDeltaTime(), 1.0f / 30.0f);
    l.loop.setMaxStepsPerFrame(20);
    l.loop.runFrame(1.0f / 30.0f);
    // The 0.033 s cut from the frame before is dropped, not owed: this frame's own 0.133 s gives
    // 13 steps, while carrying the rest over would give 16.
    EXPECT_EQ(l.loop.stepsLastFrame(), 13);
}

TEST(FrameLoop, ClocksReadScaledUnscaledAndFixedValues) {
    Loop l;
    // Ten frames of 0.04 s at half speed are 0.4 s of real time and 0.2 s of game time, hence 20
    // steps.
    l.time.setTimeScale(0.5f);
    for (int i = 0; i < 10; ++i)
        l.loop.runFrame(0.04f);
    EXPECT_EQ(l.time.frameCount(), 10);
    EXPECT_FLOAT_EQ(l.time.deltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(l.time.unscaledDeltaTime(), 0.04f);
    EXPECT_FLOAT_EQ(l.time.time(), 0.2f);
    EXPECT_FLOAT_EQ(l.time.timeSinceSceneStart(), 0.2f);
    EXPECT_FLOAT_EQ(l.time.realtime(), 0.4f);
    EXPECT_EQ(l.time.gameNs(), 200'000'000);
    // Inside a step, deltaTime is the step and time is the step's own time.
    ASSERT_EQ(l.stages.fixedDeltaSeen.size(), 20u);
    for (float d : l.stages.fixedDeltaSeen)
        EXPECT_EQ(d, 0.01f);
    // The clock has already moved on by the step when the callback runs, so the first one reads
    // 0.01 and not 0.
    EXPECT_FLOAT_EQ(l.stages.fixedTimeSeen.front(), 0.01f);
    EXPECT_FLOAT_EQ(l.stages.fixedTimeSeen.back(), 0.2f);
    EXPECT_FALSE(l.time.inFixedStep());

    l.time.setTimeScale(-2.0f);  // refused: taken as a pause
    EXPECT_EQ(l.time.timeScale(), 0.0f);
    l.loop.runFrame(-1.0f);  // a bad frame time counts as nothing
    l.loop.runFrame(std::numeric_limits<float>::quiet_NaN());
    // The real clock ignores the time scale, so the pause above could not hide time added by the
    // two bad frames.
    EXPECT_FLOAT_EQ(l.time.realtime(), 0.4f);
}

// Endless coroutine that waits twice per round, once for the next frame and once for the end of
// that frame. It keeps only a pointer to the log, which must therefore outlive its last
// resumption.
engine::Routine logRoutine(std::vector<std::string>* log) {
    for (;;) {
        co_await engine::nextFrame();
        log->push_back("routine");
        co_await engine::endOfFrame();
        log->push_back("endOfFrame routine");
    }
}

TEST(FrameLoop, RunsTheStagesOfAFrameInOrder) {
    Loop l;
    std::vector<std::string> log;
    l.stages.log = &log;
    for (auto [hook, name] :
         {std::pair{FrameHook::BeginFrame, "begin"}, std::pair{FrameHook::PhysicsStep, "physics"},
          std::pair{FrameHook::BeforeUpdate, "beforeUpdate"},
          std::pair{FrameHook::Render, "render"},
          std::pair{FrameHook::EndOfFrame, "endOfFrame hook"}})
        l.loop.addHook(hook, [&log, n = std::string(name)] { log.push_back(n); });
    // Starting logs nothing, because the coroutine waits before its first entry; that entry comes
    // after "update" in the frame below.
    l.routines.start(logRoutine(&log));
    // 0.02 s owes two steps, so the fixed update and its physics hook appear twice, as pairs.
    l.loop.runFrame(0.02f);
    const std::vector<std::string> expected = {"begin",
                                               "fixedUpdate",
                                               "physics",
                                               "fixedUpdate",
                                               "physics",
                                               "beforeUpdate",
                                               "update",
                                               "routine",
                                               "lateUpdate",
                                               "render",
                                               "endOfFrame routine",
                                               "destroy",
                                               "endOfFrame hook"};
    EXPECT_EQ(log, expected);

    log.clear();
    l.time.setTimeScale(0.0f);  // paused: no steps, everything else still runs
    l.loop.runFrame(0.02f);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "beforeUpdate", "update", "routine",
                                             "lateUpdate", "render", "endOfFrame routine",
                                             "destroy", "endOfFrame hook"}));
}

TEST(FrameLoop, HooksCanBeRemoved) {
    Loop l;
    int calls = 0;
    // The hook runs once per step and not once per frame: 0.03 s makes three calls.
    const auto id = l.loop.addHook(FrameHook::PhysicsStep, [&calls] { ++calls; });
    l.loop.runFrame(0.03f);
    EXPECT_EQ(calls, 3);
    l.loop.removeHook(id);
    l.loop.runFrame(0.03f);
    EXPECT_EQ(calls, 3);
}

}  // namespace
