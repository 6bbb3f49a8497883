/*
 * Checks the routines that components own: when they step, how long they wait and what ends them.
 * A test starts one of Owner's coroutines through startRoutine, runs frames of a fixed length by
 * hand and then reads the counters the coroutine left in its Owner. Stopping is tried by name, by
 * deactivating an object and by destroying one, and the world's own routine count shows that
 * nothing lingers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Routine;

/// Owns routines started by the tests; counts the steps they make.
struct Owner : engine::Cloneable<Owner> {
    int steps = 0;
    // Stays -1 until a waiting routine finishes, so a negative value means "still waiting".
    std::int64_t lastFrame = -1;

    // Makes n + 1 steps in all: one before each of the n waits and one after the last.
    static Routine tick(Owner* self, int n) {
        for (int i = 0; i < n; ++i) {
            ++self->steps;
            co_await engine::nextFrame();
        }
        ++self->steps;
    }
    static Routine afterSeconds(Owner* self, float s, bool real) {
        if (real)
            co_await engine::realSeconds(s);
        else
            co_await engine::seconds(s);
        self->lastFrame = self->time().frameCount();
    }
    // The ref is taken by value so that the coroutine keeps its own copy across waits. It must be
    // tested again after each wait, because the racer may be destroyed in between.
    static Routine follow(Owner* self, Ref<GameObject> racer) {
        for (;;) {
            if (!racer)
                co_return;  // the racer no longer exists
            ++self->steps;
            co_await engine::nextFrame();
        }
    }
    static Routine inner(Owner* self) {
        co_await engine::seconds(0.05f);
        self->steps += 100;
    }
    static Routine outer(Owner* self) {
        co_await inner(self);
        self->lastFrame = self->time().frameCount();
    }
};

TEST(ComponentRoutines, FirstStepRunsAtOnceAndTheRoutineStepsOnceAFrame) {
    engine::World w;
    auto o = w.scene.createObject("O")->addComponent<Owner>();
    o->startRoutine(Owner::tick(o.get(), 3));
    EXPECT_EQ(o->steps, 1);
    // The start made step 1, and frames 1 to 3 make steps 2 to 4. The two spare frames show that a
    // finished routine neither steps again nor stays in the count.
    w.runFrames(5, 0.02f);
    EXPECT_EQ(o->steps, 4);
    EXPECT_EQ(o->routineCount(), 0u);
}

TEST(ComponentRoutines, GameTimeWaitsFollowTheTimeScaleRealTimeWaitsDoNot) {
    struct Case {
        bool real;
        float scale;
        float seconds;
        std::int64_t frame;  // frames of 0.02 s real time, waits started before frame 1
    };
    // Game time gains 0.02 s times the scale per frame. At scale 4 that is 0.08 s, so 1 s needs
    // 12.5 frames and ends in frame 13; at 0.15 it is 0.003 s, so 0.3 s takes 100. Real waits
    // ignore the scale: 1 s ends in frame 50 even with game time stopped.
    const Case cases[] = {
        {false, 1.0f, 1.0f, 50},   {false, 0.5f, 1.0f, 100}, {false, 4.0f, 1.0f, 13},
        {false, 0.15f, 0.3f, 100}, {true, 0.0f, 1.0f, 50},   {true, 0.15f, 0.3f, 15},
    };
    for (const Case& c : cases) {
        // A fresh world for each case starts the frame count over, so lastFrame can be compared
        // with the table directly.
        engine::World w;
        w.time.setTimeScale(c.scale);
        auto o = w.scene.createObject("O")->addComponent<Owner>();
        o->startRoutine(Owner::afterSeconds(o.get(), c.seconds, c.real));
        // The cap of 200 lies well above the longest expected wait of 100 frames and keeps a wait
        // that never ends from hanging the test.
        for (int i = 0; i < 200 && o->lastFrame < 0; ++i)
            w.runFrame(0.02f);
        EXPECT_EQ(o->lastFrame, c.frame)
            << "real " << c.real << " scale " << c.scale << " wait " << c.seconds;
    }
}

TEST(ComponentRoutines, NestedRoutineRunsInsideItsParent) {
    engine::World w;
    auto o = w.scene.createObject("O")->addComponent<Owner>();
    o->startRoutine(Owner::outer(o.get()));
    // Four frames make 0.04 s, short of inner's 0.05 s; the fifth reaches it. The outer routine
    // goes on in that same frame, so it records 5 and not 6.
    w.runFrames(4, 0.01f);
    EXPECT_EQ(o->steps, 0);
    w.runFrame(0.01f);
    EXPECT_EQ(o->steps, 100);
    EXPECT_EQ(o->lastFrame, 5);
}

TEST(ComponentRoutines, StopByNameStopsEveryRoutineOfThatName) {
    engine::World w;
    auto o = w.scene.createObject("O")->addComponent<Owner>();
    o->startRoutine("blink", Owner::tick(o.get(), 100));
    o->startRoutine("blink", Owner::tick(o.get(), 100));
    o->startRoutine("fade", Owner::tick(o.get(), 100));
    EXPECT_EQ(o->routineCount(), 3u);
    o->stopRoutine("blink");
    EXPECT_EQ(o->routineCount(), 1u);
    // Drops the first steps made at the start, so the frame below counts only what still runs:
    // "fade" alone.
    o->steps = 0;
    w.runFrame(0.02f);
    EXPECT_EQ(o->steps, 1);
    o->stopAllRoutines();
    EXPECT_EQ(w.routines.count(), 0u);
}

TEST(ComponentRoutines, DeactivationStopsRoutinesOfTheObjectAndItsChildren) {
    engine::World w;
    auto parent = w.scene.createObject("P");
    auto mine = parent->addComponent<Owner>();
    auto kid = w.scene.createObject("K", parent)->addComponent<Owner>();
    kid->setEnabled(false);  // a disabled component's routines still run...
    mine->startRoutine(Owner::tick(mine.get(), 100));
    kid->startRoutine(Owner::tick(kid.get(), 100));
    w.runFrame(0.02f);
    EXPECT_EQ(kid->steps, 2);
    parent->setActive(false);  // ... until its object is deactivated
    EXPECT_EQ(w.routines.count(), 0u);
    parent->setActive(true);
    w.runFrames(3, 0.02f);
    // Still one step from the start and one from the frame: activating the object again does not
    // bring stopped routines back.
    EXPECT_EQ(mine->steps, 2);
    EXPECT_EQ(kid->steps, 2);

    parent->setActive(false);
    EXPECT_FALSE(mine->startRoutine(Owner::tick(mine.get(), 1)))
        << "inactive objects start no routine";
    // The refused routine did not even make its first step.
    EXPECT_EQ(mine->steps, 2);
}

TEST(ComponentRoutines, DestroyStopsRoutinesAtTheEndOfTheFrameAndRefsTurnNull) {
    engine::World w;
    auto racer = w.scene.createObject("Racer");
    auto row = w.scene.createObject("Row");
    auto manager = w.scene.createObject("Manager")->addComponent<Owner>();
    auto rowOwner = row->addComponent<Owner>();
    // A routine of the manager's, owned by the row: it dies with the row.
    rowOwner->startRoutine(Owner::tick(manager.get(), 100));
    manager->startRoutine(Owner::follow(manager.get(), racer));
    EXPECT_EQ(w.routines.count(), 2u);
    // Clears the two first steps, so the next frame's count of 2 is one step from each routine.
    manager->steps = 0;
    w.scene.destroy(row);
    w.scene.destroy(racer);
    w.runFrame(0.02f);
    EXPECT_EQ(manager->steps, 2) << "both still ran in the frame of the destroy";
    EXPECT_EQ(w.routines.count(), 1u);
    w.runFrame(0.02f);
    EXPECT_EQ(w.routines.count(), 0u) << "the follower saw its racer gone";
    // The follower tests its ref before counting, so its last run adds no step.
    EXPECT_EQ(manager->steps, 2);
}

// The routine switches off its own object while startRoutine is still running it. It goes on to
// its first wait, which makes the one step counted, and is then dropped, so startRoutine returns
// an empty result.
TEST(ComponentRoutines, FirstStepThatDeactivatesItsObjectDoesNotSurvive) {
    struct Hider : engine::Component {
        static Routine hideThenTick(Hider* self) {
            self->object().setActive(false);
            for (;;) {
                ++self->steps;
                co_await engine::nextFrame();
            }
        }
        int steps = 0;
    };
    engine::World w;
    auto h = w.scene.createObject("H")->addComponent<Hider>();
    EXPECT_FALSE(h->startRoutine(Hider::hideThenTick(h.get())));
    w.runFrames(3, 0.02f);
    EXPECT_EQ(h->steps, 1);
    EXPECT_EQ(w.routines.count(), 0u);
}

}  // namespace
