// Recording a run tick by tick, and the per-tick correction that keeps a ghost on it.
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/locomotion/orientation_controller.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/locomotion/timer_controller.h"
#include "game/racer/player_attributes.h"

namespace game {
namespace {

/// A racer object without physics: the rigid body keeps its velocity as plain data, so each
/// case sets exactly the motion it records or corrects.
struct GhostRig {
    engine::World world;
    engine::Ref<engine::GameObject> racer;
    engine::Ref<engine::GameObject> finishLine;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<PlayerAttributes> att;
    engine::Ref<PlayerAnimationV2> anim;
    engine::Ref<OrientationController> oc;
    engine::Ref<TimerController> tc;

    // Builds the racer and wires by hand the references the timer controller works through. The
    // capacity is the number of slots in each path array, so ticks 0 to capacity - 1 can be
    // recorded.
    explicit GhostRig(int capacity) {
        racer = world.scene.createObject("Racer");
        finishLine = world.scene.createObject("Finish Line");
        rb = racer->addComponent<engine::RigidBody>();
        att = racer->addComponent<PlayerAttributes>();
        oc = racer->addComponent<OrientationController>();
        anim = racer->addComponent<PlayerAnimationV2>();
        tc = racer->addComponent<TimerController>();
        anim->rb = rb;
        att->setPaths(capacity);
        tc->attributes = att;
        tc->animation = anim;
        tc->oc = oc;
        tc->finishLine = finishLine;
    }

    /// The recording as playback takes it: the runner controller shares the arrays.
    void playFromRecording(int pathLength) {
        // The length is set apart from the array size, so a test can have slots that exist but lie
        // beyond the recorded run.
        att->pathLength = pathLength;
        anim->pathLength = pathLength;
        // The pointers are shared, so later writes through the attributes are seen by the runner
        // as well. Replacing an array in the attributes after this call would leave the runner on
        // the old one.
        anim->velMagPath = att->velMagPath;
        anim->velPathY = att->velPathY;
        anim->posPathY = att->posPathY;
        anim->posPathZ = att->posPathZ;
    }

    // Puts the inputs and the motion in place before recordInput, which takes its values from the
    // runner and the body at the moment of the call.
    void record(int tick, bool right, bool left, glm::vec3 velocity, glm::vec3 position) {
        anim->rightInput = right;
        anim->leftInput = left;
        rb->setVelocity(velocity);
        rb->setPosition(position);
        tc->recordInput(tick);
    }
};

// The tick must lie inside the array: the index is not checked, and a negative tick would turn
// into a huge one in the cast.
float at(const PlayerAttributes::FloatPath& path, int tick) {
    return (*path)[static_cast<std::size_t>(tick)];
}
int at(const PlayerAttributes::IntPath& path, int tick) {
    return (*path)[static_cast<std::size_t>(tick)];
}

TEST(TimerControllerRecording, RecordsControlsSpeedAndPositionOfTheTick) {
    GhostRig rig(16);
    // Horizontally 3 and 4 give a speed of 5. Were the fall of -1.5 included, the length would be
    // about 5.22, so the check below tells the two apart.
    rig.record(3, true, false, {3.0f, -1.5f, 4.0f}, {7.0f, 1.25f, -20.0f});
    // Moving backwards along z, with the other control held, so that a signed speed or swapped
    // inputs would show.
    rig.record(4, false, true, {0.0f, 0.0f, -6.0f}, {7.0f, 1.0f, -20.5f});

    const PlayerAttributes& a = *rig.att;
    EXPECT_EQ(at(a.rightInputPath, 3), 1);
    EXPECT_EQ(at(a.leftInputPath, 3), 0);
    EXPECT_FLOAT_EQ(at(a.velMagPath, 3), 5.0f);  // horizontal length only
    EXPECT_FLOAT_EQ(at(a.velPathY, 3), -1.5f);
    EXPECT_FLOAT_EQ(at(a.posPathY, 3), 1.25f);
    EXPECT_FLOAT_EQ(at(a.posPathZ, 3), -20.0f);

    EXPECT_EQ(at(a.rightInputPath, 4), 0);
    EXPECT_EQ(at(a.leftInputPath, 4), 1);
    EXPECT_FLOAT_EQ(at(a.velMagPath, 4), 6.0f);  // a length, never negative
    EXPECT_FLOAT_EQ(at(a.posPathZ, 4), -20.5f);
    // Untouched slots stay empty; x is neither recorded nor needed.
    EXPECT_EQ(at(a.rightInputPath, 2), 0);
    EXPECT_FLOAT_EQ(at(a.velPathX, 3), 0.0f);
    EXPECT_FLOAT_EQ(at(a.posPathX, 3), 0.0f);
}

TEST(TimerControllerRecording, SlotZeroIsRewrittenUntilTheStart) {
    // While "set" is shown the race tick stays 0: the last write before the start wins.
    GhostRig rig(4);
    // The first write leaves ones in the slot, so the zeros expected below can only come from the
    // second write replacing it, not from adding to it or skipping it.
    rig.record(0, true, true, {1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f});
    rig.record(0, false, false, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.5f});
    EXPECT_EQ(at(rig.att->rightInputPath, 0), 0);
    EXPECT_FLOAT_EQ(at(rig.att->velMagPath, 0), 0.0f);
    EXPECT_FLOAT_EQ(at(rig.att->posPathZ, 0), 0.5f);
}

TEST(TimerControllerRecording, StopsAtTheLastSlot) {
    struct Case {
        int tick;
        bool written;
    };
    // With ten slots, 0 and 9 are the outermost valid ticks, and -1 and 10 lie just outside them.
    const Case cases[] = {{-1, false}, {0, true},   {9, true},
                          {10, false}, {11, false}, {9000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        GhostRig rig(10);
        EXPECT_EQ(rig.tc->canRecord(c.tick), c.written);
        rig.record(c.tick, true, true, {0.0f, 0.0f, 9.0f}, {0.0f, 1.0f, 3.0f});
        for (const auto& path : {rig.att->rightInputPath, rig.att->leftInputPath}) {
            EXPECT_EQ(path->size(), 10u);  // never grown
        }
        // Adds up the marks over the whole array. A total of 0 for tick 10 shows that the write
        // was dropped and not moved to slot 9; a total of 1 shows that no second slot was touched.
        int marked = 0;
        for (int k = 0; k < 10; ++k) {
            marked += at(rig.att->rightInputPath, k);
        }
        EXPECT_EQ(marked, c.written ? 1 : 0);
        if (c.written) {
            // The total does not say which slot was marked, so the speed is read back at the tick
            // itself.
            EXPECT_FLOAT_EQ(at(rig.att->velMagPath, c.tick), 9.0f);
        }
    }
}

TEST(TimerControllerRecording, WritesNothingWhenAnArrayIsShortOrAReferenceIsGone) {
    GhostRig shortOne(10);
    // Tick 7 fits the ten slots of the other arrays but not these five, so the check has to cover
    // each array before the first write.
    shortOne.att->posPathZ = std::make_shared<std::vector<float>>(5, 0.0f);
    EXPECT_FALSE(shortOne.tc->canRecord(7));
    shortOne.record(7, true, false, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 1.0f});
    EXPECT_EQ(at(shortOne.att->rightInputPath, 7), 0);  // no half-written tick

    GhostRig noRunner(10);
    // The attributes are still there and could be written, but without the runner there are no
    // inputs to take, so the slot must stay 0.
    noRunner.tc->animation = {};
    noRunner.tc->recordInput(2);
    EXPECT_EQ(at(noRunner.att->rightInputPath, 2), 0);

    GhostRig noAttributes(10);
    noAttributes.tc->attributes = {};
    EXPECT_FALSE(noAttributes.tc->canRecord(2));
    noAttributes.tc->recordInput(2);  // nothing to write into, and no fault
}

TEST(TimerControllerPlayback, TakesTheRecordedSpeedOnItsOwnHeading) {
    struct Case {
        const char* what;
        glm::vec3 current;
        float recordedSpeed;
        glm::vec3 expected;  // y is the recorded vertical velocity
    };
    // The body's horizontal velocity is multiplied by 100 and then limited to the recorded speed.
    // In the first case (30, 40) has length 50, so it is scaled by 10 / 50 to (6, 8). The
    // recording sets an upper limit and the heading stays the body's own; a body at rest has no
    // heading and stays at rest. The vertical part is replaced outright, 5 becoming -0.5.
    const Case cases[] = {
        // 100 × (0.3, 0.4) = (30, 40), longer than 10: scaled down on the same heading.
        {"faster than the recording", {0.3f, 5.0f, 0.4f}, 10.0f, {6.0f, -0.5f, 8.0f}},
        // 100 × (0.03, 0.04) = (3, 4), within 10: kept.
        {"within the recording", {0.03f, 5.0f, 0.04f}, 10.0f, {3.0f, -0.5f, 4.0f}},
        {"standing still", {0.0f, 0.0f, 0.0f}, 10.0f, {0.0f, -0.5f, 0.0f}},
        {"recorded standing", {0.2f, 0.0f, -0.1f}, 0.0f, {0.0f, -0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GhostRig rig(10);
        (*rig.att->velMagPath)[5] = c.recordedSpeed;
        (*rig.att->velPathY)[5] = -0.5f;
        // Tick 5 lies below this length, so the correction applies.
        rig.playFromRecording(8);
        rig.rb->setVelocity(c.current);
        rig.tc->setPositionAndVelocity(5);
        const glm::vec3 v = rig.rb->velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
}

TEST(TimerControllerPlayback, NoCorrectionAtOrBeyondTheRecordedLength) {
    // Ticks 8 and 9 have slots in the arrays but lie past the length of 8, so the limit has to
    // come from pathLength. Tick 50 has no slot at all.
    for (int tick : {8, 9, 50}) {
        SCOPED_TRACE(tick);
        GhostRig rig(10);
        (*rig.att->velMagPath)[8] = 1.0f;
        (*rig.att->velMagPath)[9] = 1.0f;
        rig.playFromRecording(8);
        // On the home straight the position would be corrected too, so this case can show that
        // both velocity and position are left alone.
        rig.oc->trackSegment = OrientationController::SEGMENT_HOME_STRAIGHT;
        rig.rb->setVelocity({0.5f, 0.25f, 0.5f});
        rig.rb->setPosition({1.0f, 3.0f, 4.0f});
        rig.tc->setPositionAndVelocity(tick);
        EXPECT_EQ(rig.rb->velocity(), glm::vec3(0.5f, 0.25f, 0.5f));
        EXPECT_EQ(rig.racer->transform().position(), glm::vec3(1.0f, 3.0f, 4.0f));
    }
}

TEST(TimerControllerPlayback, FreezesTheLeanFromTheTickAfterTheRecordedOne) {
    struct Case {
        int leanLockTick;
        int tick;
        bool locked;
    };
    // Also past the recording: the lean rule holds for the whole race.
    const Case cases[] = {{0, 1, false},   {0, 400, false}, {30, 29, false},
                          {30, 30, false}, {30, 31, true},  {30, 500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leanLockTick << " at " << c.tick);
        GhostRig rig(100);
        rig.att->leanLockTick = c.leanLockTick;
        rig.playFromRecording(100);
        // Starts from the opposite of the expected value, so the call must write the flag both
        // when locking and when releasing.
        rig.anim->leanLock = !c.locked;
        rig.tc->setPositionAndVelocity(c.tick);
        EXPECT_EQ(rig.anim->leanLock, c.locked);
    }
}

TEST(TimerControllerPlayback, PinsThePositionOnlyOnTheHomeStraight) {
    struct Case {
        const char* what;
        int segment;
        glm::vec3 finishLine;
        glm::vec3 expected;
    };
    const glm::vec3 start{2.0f, 1.0f, 10.0f};
    const float py = 1.9f, pz = 19.0f;
    const float t = PlayerAnimationV2::D_TIME;
    const Case cases[] = {
        {"far from the line: eased by 1/90",
         OrientationController::SEGMENT_HOME_STRAIGHT,
         {2.0f, 1.0f, 100.0f},
         {2.0f, 1.0f + (py - 1.0f) * t, 10.0f + (pz - 10.0f) * t}},
        {"within 2 of the line: exactly on the recording",
         OrientationController::SEGMENT_HOME_STRAIGHT,
         {2.0f, 1.0f, 11.5f},
         {2.0f, py, pz}},
        {"on a bend: untouched", OrientationController::SEGMENT_BEND_2, {2.0f, 1.0f, 11.0f}, start},
        {"a straight race (never classified): untouched", 0, {2.0f, 1.0f, 11.0f}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GhostRig rig(10);
        (*rig.att->posPathY)[4] = py;
        (*rig.att->posPathZ)[4] = pz;
        (*rig.att->velMagPath)[4] = 5.0f;
        rig.playFromRecording(10);
        rig.oc->trackSegment = c.segment;
        rig.finishLine->transform().setPosition(c.finishLine);
        rig.rb->setPosition(start);
        rig.tc->setPositionAndVelocity(4);
        // The position was set through the body and is read through the transform, so the two must
        // agree for the untouched cases to hold.
        const glm::vec3 p = rig.racer->transform().position();
        EXPECT_FLOAT_EQ(p.x, c.expected.x);  // x is never changed
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}

TEST(TimerControllerPlayback, SnapDistanceIsMeasuredInAllThreeAxes) {
    // 1.5 along z but 3 across x: more than 2 away, so eased, not pinned.
    GhostRig rig(10);
    (*rig.att->posPathZ)[4] = 19.0f;
    (*rig.att->posPathY)[4] = 1.0f;
    rig.playFromRecording(10);
    rig.oc->trackSegment = OrientationController::SEGMENT_HOME_STRAIGHT;
    // The distance is the root of 3² + 1.5², about 3.35.
    rig.finishLine->transform().setPosition({5.0f, 1.0f, 11.5f});
    rig.rb->setPosition({2.0f, 1.0f, 10.0f});
    rig.tc->setPositionAndVelocity(4);
    // Easing takes z from 10 to about 10.1, while pinning would put it at 19, so any bound between
    // them separates the two.
    EXPECT_LT(rig.racer->transform().position().z, 11.0f);
}

TEST(TimerControllerPlayback, APlaybackOfARecordingReadsItBack) {
    // Record a run, then replay it into a second racer: each tick's correction takes the
    // recorded speed and vertical velocity.
    GhostRig live(20);
    for (int tick = 0; tick < 20; ++tick) {
        const float speed = 0.5f * static_cast<float>(tick);
        live.record(tick, tick % 2 == 0, tick % 2 == 1, {0.0f, 0.1f * tick, speed},
                    {0.0f, 1.0f, speed});
    }
    // A single slot of its own, so the twenty ticks read below can only come from the copied
    // recording.
    GhostRig ghost(1);
    ghost.att->copyAttributesFromOther(*live.att, "ghost data");
    ghost.att->pathLength = 20;
    // Called after the copy so that the runner takes the arrays the attributes hold once the
    // recording is in them.
    ghost.playFromRecording(20);
    for (int tick = 1; tick < 20; ++tick) {
        SCOPED_TRACE(tick);
        // Far above the highest recorded speed of 9.5, so the limit applies on each tick and the
        // result equals the recording: at tick 10, 5 along z and 1 upwards. A slower body would
        // keep its own speed and prove nothing.
        ghost.rb->setVelocity({0.0f, 0.0f, 1000.0f});  // runs too fast on its own
        ghost.tc->setPositionAndVelocity(tick);
        const glm::vec3 v = ghost.rb->velocity();
        EXPECT_NEAR(v.z, 0.5f * static_cast<float>(tick), 1e-4f);
        EXPECT_NEAR(v.y, 0.1f * static_cast<float>(tick), 1e-5f);
    }
}

}  // namespace
}  // namespace game
