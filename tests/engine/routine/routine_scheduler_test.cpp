/*
 * Tests how coroutine routines are started, resumed, nested, stopped and cleaned up by the
 * RoutineScheduler. Small routines record their progress through pointers to test variables, and
 * the tests compare those records after a set number of frames. Clock plays the frame loop: it
 * advances game and real time, passes them to the scheduler with a new frame number, then runs the
 * normal stage followed by the end-of-frame stage. Nothing depends on the wall clock, so each
 * expected step can be counted by hand.
 */
#include "engine/routine/routine_scheduler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::nextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::RoutineScheduler;

// Nanoseconds in a millisecond, the unit setClock() is fed with here.
constexpr std::int64_t MS = 1'000'000;

/// Drives the scheduler like the frame loop does: frames of `dtMs` game and real milliseconds.
struct Clock {
    RoutineScheduler sched;
    std::int64_t frame = 0, gameNs = 0, realNs = 0;

    // The clock is set before the stages run, because waits are judged against the current time
    // and frame number. Game and real time advance separately, so a slowed or paused game can be
    // played out.
    void frameOf(std::int64_t gameMs, std::int64_t realMs) {
        ++frame;
        gameNs += gameMs * MS;
        realNs += realMs * MS;
        sched.setClock(gameNs, realNs, frame);
        sched.resumeFrame();
        sched.resumeEndOfFrame();
    }
    // Runs n frames in which game and real time pass at the same rate.
    void frames(int n, std::int64_t ms = 10) {
        for (int i = 0; i < n; ++i)
            frameOf(ms, ms);
    }
};

// Takes n + 1 steps in all, the first of them inside start(). With n = 3 the count is 1 after
// start and 2, 3, 4 after the next three frames; with n = 0 it never waits.
Routine countFrames(int* steps, int n) {
    for (int i = 0; i < n; ++i) {
        ++*steps;
        co_await nextFrame();
    }
    ++*steps;
}

TEST(RoutineScheduler, FirstStepRunsAtOnceThenOneStepPerFrame) {
    Clock c;
    int steps = 0;
    RoutineHandle h = c.sched.start(countFrames(&steps, 3));
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(c.sched.running(h));
    c.sched.resumeFrame();  // same frame: a wait never ends in the frame it began
    EXPECT_EQ(steps, 1);
    // The third frame brings the last step, and the routine is gone from the scheduler in that
    // same frame.
    for (int expected = 2; expected <= 4; ++expected) {
        c.frames(1);
        EXPECT_EQ(steps, expected);
    }
    EXPECT_FALSE(c.sched.running(h));
    EXPECT_EQ(c.sched.count(), 0u);
}

TEST(RoutineScheduler, RoutineThatNeverWaitsEndsWithinStart) {
    Clock c;
    int steps = 0;
    RoutineHandle h = c.sched.start(countFrames(&steps, 0));
    EXPECT_EQ(steps, 1);
    // A routine that ends inside start() leaves nothing to refer to, so the returned handle tests
    // as false.
    EXPECT_FALSE(h);
    EXPECT_EQ(c.sched.count(), 0u);
}

// Records the frame number at the moment of resumption, so the tests see when a wait ended and not
// just that it did.
Routine waitGame(float s, std::int64_t* resumedFrame, const Clock* c) {
    co_await engine::seconds(s);
    *resumedFrame = c->frame;
}

Routine waitReal(float s, std::int64_t* resumedFrame, const Clock* c) {
    co_await engine::realSeconds(s);
    *resumedFrame = c->frame;
}

TEST(RoutineScheduler, TimedWaitsResumeOnFirstFrameAtOrPastTheTarget) {
    struct Case {
        bool real;
        float seconds;
        std::int64_t gameMs, realMs;  // per frame
        std::int64_t frame;           // expected frame of resumption
    };
    // 0.05f is slightly more than 0.05, about 50,000,000.7 ns, while five frames of 10 ms make
    // exactly 50,000,000 ns. The first row therefore also fails if the target is rounded up to the
    // next nanosecond.
    const Case cases[] = {
        {false, 0.05f, 10, 10, 5},   // exactly on a frame boundary: that frame
        {false, 0.055f, 10, 10, 6},  // between frames: the next one
        {false, 0.0f, 10, 10, 1},    // zero: the next frame
        {false, -1.0f, 10, 10, 1},  {false, 0.05f, 5, 10, 10},  // half time scale: twice the frames
        {true, 0.05f, 5, 10, 5},                                // real time ignores the scale
        {true, 0.05f, 0, 10, 5},                                // ... even a paused game
    };
    for (const Case& k : cases) {
        Clock c;
        // -1 means not resumed yet; frame numbers after the first frameOf() start at 1, so the two
        // cannot be confused.
        std::int64_t resumed = -1;
        if (k.real)
            c.sched.start(waitReal(k.seconds, &resumed, &c));
        else
            c.sched.start(waitGame(k.seconds, &resumed, &c));
        // Stops at the first resumption. The limit of 40 frames turns a wait that never ends into
        // a failed comparison instead of a hang.
        for (int i = 0; i < 40 && resumed < 0; ++i)
            c.frameOf(k.gameMs, k.realMs);
        EXPECT_EQ(resumed, k.frame)
            << "real " << k.real << " t " << k.seconds << " game ms " << k.gameMs;
    }
}

TEST(RoutineScheduler, PausedGameTimeNeverEndsAGameTimeWait) {
    Clock c;
    std::int64_t resumed = -1;
    c.sched.start(waitGame(0.01f, &resumed, &c));
    // A full second of real time passes against a wait of 10 ms, while game time stands still.
    for (int i = 0; i < 100; ++i)
        c.frameOf(0, 10);
    EXPECT_EQ(resumed, -1);
}

Routine waitUntil(const bool* flag, int* checks, bool* done) {
    // The condition captures pointers, so it sees later changes to the flag. It is part of the
    // awaited expression and stays alive in the coroutine frame until the wait is over.
    co_await engine::until([flag, checks] {
        ++*checks;
        return *flag;
    });
    *done = true;
}

TEST(RoutineScheduler, UntilChecksOncePerFrameAndPassesAtOnceWhenAlreadyTrue) {
    Clock c;
    bool flag = false, done = false;
    int checks = 0;
    c.sched.start(waitUntil(&flag, &checks, &done));
    EXPECT_EQ(checks, 1);  // checked on the spot
    c.frames(3);
    // One check inside start() plus one in each of the three frames.
    EXPECT_EQ(checks, 4);
    EXPECT_FALSE(done);
    // The change is noticed at the next frame's check, the fifth, and the routine goes on in that
    // frame.
    flag = true;
    c.frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(checks, 5);

    bool done2 = false;
    int checks2 = 0;
    // The flag is still true, so the single check passes and the routine finishes inside start()
    // without suspending.
    c.sched.start(waitUntil(&flag, &checks2, &done2));
    EXPECT_TRUE(done2);
    EXPECT_EQ(checks2, 1);
}

Routine endOfFrameLoop(std::vector<std::string>* log, int n) {
    for (int i = 0; i < n; ++i) {
        co_await engine::endOfFrame();
        log->push_back("eof");
    }
}

// Calls the stages by hand instead of using Clock, which always runs both, so the log can be
// checked between them.
TEST(RoutineScheduler, EndOfFrameResumesInThisFramesStageOncePerFrame) {
    RoutineScheduler s;
    std::vector<std::string> log;
    s.setClock(0, 0, 1);
    s.start(endOfFrameLoop(&log, 3));
    s.resumeFrame();
    EXPECT_TRUE(log.empty());
    s.resumeEndOfFrame();
    EXPECT_EQ(log.size(), 1u);  // waiting again in the stage waits for the next frame's stage
    // A second call with the same frame number must resume nothing, or the loop would log several
    // entries in one frame.
    s.resumeEndOfFrame();
    EXPECT_EQ(log.size(), 1u);
    s.setClock(0, 0, 2);
    s.resumeFrame();
    EXPECT_EQ(log.size(), 1u);
    s.resumeEndOfFrame();
    EXPECT_EQ(log.size(), 2u);
}

/// Sets a flag when destroyed: shows which frames a stop really destroyed.
struct Sentinel {
    // Lives as a local in the coroutines below, so it is destroyed when the routine finishes or
    // when its suspended frame is destroyed by a stop.
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

Routine child(std::vector<std::string>* log, int frames, bool* childFrameGone) {
    Sentinel s{childFrameGone};
    log->push_back("child begins");
    for (int i = 0; i < frames; ++i)
        co_await nextFrame();
    log->push_back("child ends");
}

// Waits once after the child has ended, so a test can tell the parent's continuation from its end.
// Parent and child have separate flags to show that each frame is destroyed.
Routine parent(std::vector<std::string>* log, int childFrames, bool* parentGone, bool* childGone) {
    Sentinel s{parentGone};
    log->push_back("parent begins");
    co_await child(log, childFrames, childGone);
    log->push_back("parent continues");
    co_await nextFrame();
    log->push_back("parent ends");
}

TEST(RoutineScheduler, NestedRoutineRunsAtOnceAndParentContinuesWhenItEnds) {
    Clock c;
    std::vector<std::string> log;
    bool parentGone = false, childGone = false;
    RoutineHandle h = c.sched.start(parent(&log, 2, &parentGone, &childGone));
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins"}));
    // With two child frames, this frame only moves the child to its second wait, so the log does
    // not grow.
    c.frames(1);
    EXPECT_EQ(log.size(), 2u);
    c.frames(1);  // the child ends and the parent goes on in the same frame
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                             "parent continues"}));
    EXPECT_TRUE(childGone);
    c.frames(1);
    EXPECT_EQ(log.back(), "parent ends");
    EXPECT_TRUE(parentGone);
    EXPECT_FALSE(c.sched.running(h));

    log.clear();
    parentGone = childGone = false;
    // Child and parent both run on within start() until the parent's own nextFrame(), which gives
    // all four entries with no frame in between.
    c.sched.start(parent(&log, 0, &parentGone, &childGone));  // a child that never waits
    EXPECT_EQ(log, (std::vector<std::string>{"parent begins", "child begins", "child ends",
                                             "parent continues"}));
}

TEST(RoutineScheduler, StoppingDestroysTheWholeChain) {
    Clock c;
    std::vector<std::string> log;
    bool parentGone = false, childGone = false;
    // Ten child frames keep the chain suspended in the child when it is stopped after two frames,
    // so both coroutine frames must be destroyed from outside.
    RoutineHandle h = c.sched.start(parent(&log, 10, &parentGone, &childGone), "walk");
    EXPECT_EQ(c.sched.name(h), "walk");
    c.frames(2);
    c.sched.stop(h);
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
    EXPECT_FALSE(c.sched.running(h));
    EXPECT_EQ(c.sched.name(h), "");
    c.sched.stop(h);  // stale: nothing happens
    // More frames than the child had left, so a chain that was still alive would have added to the
    // log.
    c.frames(20);
    EXPECT_EQ(log.size(), 2u);
}

// Takes a pointer to the handle because the handle is known only once start() has returned. The
// first wait ensures it is filled in before it is read.
Routine stopsItself(RoutineScheduler* s, RoutineHandle* self, int* after, bool* gone) {
    Sentinel sentinel{gone};
    co_await nextFrame();
    // The routine is running at this point, so its frame cannot be destroyed yet. The stop takes
    // effect at the next wait, and the second increment is never reached.
    s->stop(*self);
    ++*after;  // the current step still finishes
    co_await nextFrame();
    ++*after;
}

TEST(RoutineScheduler, RoutineStoppingItselfFinishesItsStepThenIsDestroyed) {
    Clock c;
    RoutineHandle h;
    int after = 0;
    bool gone = false;
    h = c.sched.start(stopsItself(&c.sched, &h, &after, &gone));
    c.frames(1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(c.sched.running(h));
    c.frames(3);
    EXPECT_EQ(after, 1);
}

Routine spawner(RoutineScheduler* s, int* spawned, int* steps) {
    for (int i = 0; i < 200; ++i) {
        // Growing the slot table while this routine runs must not disturb it.
        s->start(countFrames(steps, 1));
        ++*spawned;
    }
    co_await nextFrame();
    ++*spawned;
}

TEST(RoutineScheduler, RoutinesStartedWhileResumingWaitForTheirNextFrame) {
    Clock c;
    int spawned = 0, steps = 0;
    c.sched.start(spawner(&c.sched, &spawned, &steps));
    EXPECT_EQ(spawned, 200);
    EXPECT_EQ(steps, 200);
    // The 200 spawned routines and the spawner itself, all suspended.
    EXPECT_EQ(c.sched.count(), 201u);
    c.frames(1);
    EXPECT_EQ(spawned, 201);
    // Each spawned routine has two steps: 200 ran during the spawning and the other 200 in this
    // frame, after which nothing is left.
    EXPECT_EQ(steps, 400);
    EXPECT_EQ(c.sched.count(), 0u);
}

Routine throwsLater() {
    co_await nextFrame();
    throw std::runtime_error("bad step");
}

// The exception arises a frame after the await began, and must come out of the co_await expression
// so that an ordinary catch can handle it.
Routine awaitsThrower(bool* caught) {
    try {
        co_await throwsLater();
    } catch (const std::runtime_error&) {
        *caught = true;
    }
}

TEST(RoutineScheduler, ExceptionsReachTheAwaitingRoutineOrTheFrame) {
    Clock c;
    bool caught = false;
    c.sched.start(awaitsThrower(&caught));
    c.frames(1);
    EXPECT_TRUE(caught);

    c.sched.start(throwsLater());
    // Nobody awaits this routine, so its exception leaves through the frame call. The routine must
    // still be removed, as the count of 0 shows.
    EXPECT_THROW(c.frames(1), std::runtime_error);
    EXPECT_EQ(c.sched.count(), 0u);
}

TEST(RoutineScheduler, HandlesGoStaleWhenSlotsAreReused) {
    Clock c;
    int steps = 0;
    RoutineHandle a = c.sched.start(countFrames(&steps, 5));
    c.sched.stop(a);
    RoutineHandle b = c.sched.start(countFrames(&steps, 5));
    // The freed slot is used again, yet the handles differ, so a slot number alone does not
    // identify a routine. Stopping the stale handle must leave the new routine running.
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_NE(a, b);
    EXPECT_FALSE(c.sched.running(a));
    EXPECT_TRUE(c.sched.running(b));
    c.sched.stop(a);
    EXPECT_TRUE(c.sched.running(b));
    c.sched.stopAll();
    EXPECT_EQ(c.sched.count(), 0u);
}

}  // namespace
