/*
 * Checks one foot's cycle of swing, touchdown and push without a physics engine. Calling
 * fixedUpdate counts swing steps and turns them into a bonus, and made-up contact reports then
 * play the part of the ground. A ground touchdown spends the bonus, costs energy and starts a push
 * routine on the shared rigid body. The count resumes only after a continuing contact has cleared
 * the touchdown flag, so the order of enter and stay calls matters.
 */
#include <gtest/gtest.h>

#include "tests/game/locomotion/runner_fixture.h"

namespace game::test {
namespace {

class RacerFootTest : public ::testing::Test, public RunnerWorld {
  protected:
    /// Runs the foot's physics step `steps` times without a touchdown.
    void swing(RacerFootV2& foot, int steps) {
        for (int i = 0; i < steps; ++i) {
            foot.fixedUpdate();
        }
    }
};

TEST_F(RacerFootTest, SwingBonusGrowsFromFloorToCeiling) {
    struct Case {
        int steps;
        float bonus;
    };
    // turnover 1: floor up to nine steps, ceiling from eighteen.
    const Case cases[] = {{1, 0.198f}, {9, 0.198f}, {12, 0.0f}, {18, 2.304f}, {40, 2.304f}};
    // Both fields are reset for each case, because the step count carries over and a set touchdown
    // flag would stop it.
    for (const Case& c : cases) {
        right->swingFrames = 0.0f;
        right->touchDown = false;
        swing(*right, c.steps);
        // A bonus of 0 in the table means that the value lies between floor and ceiling and is
        // worked out below.
        if (c.bonus > 0.0f) {
            EXPECT_NEAR(right->swingTimeBonus, c.bonus, 0.001f) << c.steps << " steps";
        } else {
            // For 12 steps b is 0.08 and the bonus about 0.455. The same formula gives 0.144 at 9
            // steps, which the floor lifts to 0.198, and 2.304 at 18, the ceiling.
            const float b = static_cast<float>(c.steps) / 150.0f;
            EXPECT_NEAR(right->swingTimeBonus, b * b * b * b * 1e6f / 90.0f, 1e-4f);
        }
    }
    // A higher turnover shortens the swing that earns the ceiling.
    anim->turnover = 1.5f;
    // The factor is derived from the turnover in start, so a changed turnover needs this call.
    // Nine steps over 75 give 0.12, the same as 18 over 150.
    right->start();
    EXPECT_FLOAT_EQ(right->turnoverFactor, 75.0f);
    right->swingFrames = 0.0f;
    swing(*right, 9);
    EXPECT_NEAR(right->swingTimeBonus, 2.304f, 0.001f);
}

TEST_F(RacerFootTest, BlocksHoldTheBonusAtOneAndTouchdownsThereDoNothing) {
    anim->mode = PlayerAnimationV2::Set;
    swing(*right, 30);
    EXPECT_EQ(right->swingTimeBonus, 1.0f);
    const float energy = anim->energy;
    right->onCollisionEnter(contactWith("Ground"));
    EXPECT_FALSE(right->touchDown);
    EXPECT_EQ(right->routineCount(), 0u);
    EXPECT_EQ(anim->energy, energy);
}

TEST_F(RacerFootTest, OnlyGroundTouchdownsPushAndCost) {
    swing(*right, 20);
    const float energy = anim->energy;
    for (const char* tag : {"Chest", "Untagged", "Player"}) {
        right->onCollisionEnter(contactWith(tag));
        right->onCollisionStay(contactWith(tag));
    }
    EXPECT_EQ(right->routineCount(), 0u);
    EXPECT_EQ(anim->energy, energy);
    EXPECT_FALSE(right->groundContact);

    right->onCollisionEnter(contactWith("Ground Track"));  // a prefix is enough
    EXPECT_TRUE(right->touchDown);
    EXPECT_EQ(right->routineCount(), 1u);
    EXPECT_LT(anim->energy, energy);
    EXPECT_EQ(right->swingTimeBonus, 0.0f);
    EXPECT_EQ(right->swingFrames, 0.0f);

    // The count stays stopped until a continuing contact clears the touchdown.
    swing(*right, 5);
    EXPECT_EQ(right->swingFrames, 0.0f);
    right->onCollisionStay(contactWith("Ground"));
    EXPECT_TRUE(right->groundContact);
    EXPECT_FALSE(right->touchDown);
    swing(*right, 5);
    EXPECT_EQ(right->swingFrames, 5.0f);
    right->onCollisionExit(contactWith("Ground"));
    EXPECT_FALSE(right->groundContact);
}

TEST_F(RacerFootTest, PushFallsOffWithSpeedAndLean) {
    right->swingTimeBonus = 2.0f;
    right->power = 3.0f;
    right->torsoAngle = 355.0f;  // full lean: r = 1
    struct Case {
        float zSpeed;
        float force;
    };
    // At speed 20, for example, the force is 2 × 6 × 3 × 0.9 = 32.4: bonus, lean term, power and
    // the share left by the pivot speed.
    const Case cases[] = {
        {0.0f, 2.0f * 12.0f * 3.0f},                  // lean term at its ceiling
        {20.0f, 2.0f * 6.0f * 3.0f * (1.0f - 0.1f)},  // (1 - 20/40) × 12
        {40.0f, 2.0f * 1.0f * 3.0f * (1.0f - 0.2f)},  // lean term at its floor
        {60.0f, 2.0f * 1.0f * 3.0f * (1.0f - 0.3f)},
        {200.0f, 0.0f},  // at the pivot speed
        {260.0f, 0.0f},
    };
    for (const Case& c : cases) {
        right->zSpeed = c.zSpeed;
        // touchdownForce is called without a physics step before it, so the ratio is set by hand
        // to match the speed, capped at 1.
        right->zSpeedOverTransitionPivotSpeed = std::min(c.zSpeed / 200.0f, 1.0f);
        EXPECT_NEAR(right->touchdownForce(), c.force, 1e-3f) << c.zSpeed;
    }
}

TEST_F(RacerFootTest, LeanMagnitudeMapsTiltWithAFloor) {
    struct Case {
        float zTilt;
        float magnitude;
    };
    // The tilt maps as (tilt + 45) / 90, so -11.25 gives 0.375. At -40 the result would be about
    // 0.056, and the floor holds it at 0.375.
    const Case cases[] = {{45.0f, 1.0f}, {0.0f, 0.5f}, {-11.25f, 0.375f}, {-40.0f, 0.375f}};
    for (const Case& c : cases) {
        anim->zTilt = c.zTilt;
        right->fixedUpdate();
        EXPECT_FLOAT_EQ(right->leanMagnitude, c.magnitude) << c.zTilt;
    }
}

TEST_F(RacerFootTest, OverlappingPushesEachAddFiveApplications) {
    // With no rotation on the gyro the push points along +z, so the z component can be compared
    // with the forces.
    anim->gyro->transform().localRotation = glm::quat(1, 0, 0, 0);
    right->startRoutine(right->applyForce(10.0f));
    right->startRoutine(right->applyForce(20.0f));
    // Both pushes made their first application at once.
    EXPECT_NEAR(rb->pendingForce().z, (10.0f + 20.0f) * 0.85f, 1e-4f);
    EXPECT_EQ(right->routineCount(), 2u);
    world.runFrames(10, 1.0f / 60.0f);
    EXPECT_EQ(right->routineCount(), 0u);
}

}  // namespace
}  // namespace game::test
