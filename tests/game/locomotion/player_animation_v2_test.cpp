#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math3d.h"
#include "engine/render/mesh_renderer.h"
#include "tests/game/locomotion/runner_fixture.h"

namespace game::test {
namespace {

class RunnerTest : public ::testing::Test, public RunnerWorld {
  protected:
    /// The horizontal velocity along +z, as the runner measures it at the start of a step.
    void runAt(float speed) {
        rb->setVelocity(glm::vec3(0.0f, 0.0f, speed));
        anim->speedHoriz = speed;
    }
};

TEST_F(RunnerTest, QuicknessHasAFloorAScaleAndACap) {
    struct Case {
        float speed;
        float energy;
        float quickness;
    };
    const Case cases[] = {
        {0.0f, 100.0f, 1.0f},   {4.0f, 100.0f, 1.0f},
        {4.8f, 100.0f, 1.2f},   {5.4f, 100.0f, 1.35f},
        {25.0f, 100.0f, 1.35f}, {25.0f, 35.0f, 1.35f * std::pow(0.5f, 0.075f)},
        {0.0f, 0.0f, 0.95f},    {0.0f, 35.0f, 0.95f},
    };
    for (const Case& c : cases) {
        anim->speedHoriz = c.speed;
        anim->energy = c.energy;
        anim->runMode();
        EXPECT_NEAR(anim->quickness, c.quickness, 1e-5f) << c.speed << " at energy " << c.energy;
    }
    // The floor holds for a slow racer too.
    anim->quickness_base = 0.9f;
    anim->speedHoriz = 0.0f;
    anim->energy = 100.0f;
    anim->runMode();
    EXPECT_FLOAT_EQ(anim->quickness, 0.95f);
}

TEST_F(RunnerTest, HoldingBothLegsLeansTwiceAsFast) {
    struct Case {
        bool right, left;
        float perStep;
    };
    const Case cases[] = {{true, false, 0.38333336f},
                          {false, true, 0.38333336f},
                          {true, true, 2.0f * 0.38333336f},
                          {false, false, -0.78333336f}};
    for (const Case& c : cases) {
        anim->zTilt = 0.0f;
        anim->rightInput = c.right;
        anim->leftInput = c.left;
        const float before = anim->root->transform().eulerAngles().x;
        anim->adjustRotation();
        EXPECT_NEAR(anim->zTilt, c.perStep, 1e-5f);
        // The root turns by the same angle about its own x axis.
        EXPECT_NEAR(anim->root->transform().eulerAngles().x - before, c.perStep, 1e-3f);
    }
    // The lean is kept within ±45 degrees, the root turned back with it.
    anim->zTilt = 44.9f;
    anim->rightInput = anim->leftInput = true;
    anim->adjustRotation();
    EXPECT_FLOAT_EQ(anim->zTilt, 45.0f);
    // A frozen lean does not move.
    anim->leanLock = true;
    anim->adjustRotation();
    EXPECT_FLOAT_EQ(anim->zTilt, 45.0f);
}

TEST_F(RunnerTest, PowerModifiers) {
    anim->torsoAngle = 330.0f;  // leaning, not upright
    anim->energy = 100.0f;
    right->leanMagnitude = 0.5f;
    anim->applyPowerModifiers();
    EXPECT_FLOAT_EQ(anim->power, 2.8875f);

    // Both feet down: a fifth.
    right->groundContact = left->groundContact = true;
    anim->applyPowerModifiers();
    EXPECT_FLOAT_EQ(anim->power, 2.8875f * 0.2f);
    right->groundContact = left->groundContact = false;

    // Leaning too far forward: (threshold / lean)^8.
    right->leanMagnitude = 1.0f;
    anim->applyPowerModifiers();
    EXPECT_NEAR(anim->power, 2.8875f * std::pow(0.825f, 8.0f), 1e-5f);
    right->leanMagnitude = 0.5f;

    // Upright: (angle / upright)^2.
    anim->torsoAngle = 288.0f;
    anim->applyPowerModifiers();
    EXPECT_NEAR(anim->power, 2.8875f * 0.81f, 1e-4f);
    anim->torsoAngle = 330.0f;

    // Below 80 energy; at 19 the burnout uses 50 × energyBurnoutMod, not 19.
    anim->energy = 40.0f;
    anim->applyPowerModifiers();
    EXPECT_NEAR(anim->power, 2.8875f * std::pow(0.5f, 0.95f), 1e-4f);
    anim->energy = 19.0f;
    anim->speedHoriz = 0.0f;  // the burnout eases with speed: standing, it stays at 1
    anim->applyPowerModifiers();
    EXPECT_FLOAT_EQ(anim->energyBurnoutMod, 1.0f);
    EXPECT_NEAR(anim->power, 2.8875f * std::pow(50.0f / 80.0f, 0.95f), 1e-4f);
    anim->speedHoriz = 27.0f;
    anim->applyPowerModifiers();
    EXPECT_LT(anim->energyBurnoutMod, 1.0f);
    EXPECT_GT(anim->energyBurnoutMod, 0.5f);

    // The factor applied last acts twice (here the bend's).
    anim->energy = 40.0f;
    anim->onCurve = true;
    anim->applyPowerModifiers();
    const float m = 0.925f;
    EXPECT_NEAR(anim->power, 2.8875f * m * std::pow(m * 0.5f, 0.95f), 1e-4f);
}

TEST_F(RunnerTest, SpeedGainsAtMostHalfTheDriveModifierPerStep) {
    anim->speedHoriz_lastFrame = 10.0f;
    runAt(15.0f);
    anim->applySpeedModifiers();
    EXPECT_NEAR(rb->velocity().z, 10.0f + anim->driveModifier * 0.5f, 1e-4f);

    // Within the cap nothing changes.
    anim->speedHoriz_lastFrame = 10.0f;
    runAt(10.2f);
    anim->applySpeedModifiers();
    EXPECT_FLOAT_EQ(rb->velocity().z, 10.2f);
}

TEST_F(RunnerTest, NoMotionAgainstTheRunningDirectionAndCappedRise) {
    anim->speedHoriz_lastFrame = 5.0f;
    rb->setVelocity(glm::vec3(1.0f, 3.0f, -4.0f));
    anim->speedHoriz = std::sqrt(17.0f);
    anim->applySpeedModifiers();
    EXPECT_EQ(rb->velocity(), glm::vec3(1.0f, anim->maxUpSpeed, 0.0f));

    // Running towards -z (the back straight): forward motion along +z is cut.
    anim->turnTowardsY(180.0f);
    EXPECT_NEAR(anim->gyro->transform().forward().z, -1.0f, 1e-5f);
    rb->setVelocity(glm::vec3(0.0f, -1.0f, 4.0f));
    anim->speedHoriz = 4.0f;
    anim->applySpeedModifiers();
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f, -1.0f, 0.0f));
}

TEST_F(RunnerTest, EnergyCostHasAFloorAndEnergyNeverGoesNegative) {
    anim->energy = 100.0f;
    anim->updateEnergy(0.0f, 2.304f);  // standing still costs the floor
    EXPECT_FLOAT_EQ(anim->energy, 99.9f);

    // At 27 units/s and the longest swing: 48/90 × (2 - 2.304/2.0736), charged as the
    // template's contacts per touchdown.
    anim->energy = 100.0f;
    anim->cruiseWeight = 0.0f;
    anim->updateEnergy(27.0f, 2.304f);
    EXPECT_NEAR(100.0f - anim->energy,
                0.011111111f * 48.0f * (2.0f - 2.304f / 2.0736f) * anim->contactCostScale, 1e-4f);
    // A short swing costs more; cruising costs less; poor fitness more.
    anim->energy = 100.0f;
    anim->updateEnergy(27.0f, 0.198f);
    const float shortSwing = 100.0f - anim->energy;
    EXPECT_GT(shortSwing, 0.5f);
    anim->energy = 100.0f;
    anim->cruiseWeight = 1.0f;
    anim->updateEnergy(27.0f, 0.198f);
    EXPECT_NEAR(100.0f - anim->energy, shortSwing * (2.0f / 3.0f), 1e-4f);

    anim->energy = 0.05f;
    anim->updateEnergy(0.0f, 1.0f);
    EXPECT_EQ(anim->energy, 0.0f);
}

TEST_F(RunnerTest, LaunchIsAFifthWhenTheOtherLegGoesFirst) {
    struct Case {
        int leadLeg;
        bool right, left;
        float share;
    };
    const Case cases[] = {{1, true, false, 1.0f},
                          {1, false, true, 0.2f},
                          {0, false, true, 1.0f},
                          {0, true, false, 0.2f},
                          {0, true, true, 0.2f}};  // both: the right one is found first
    for (const Case& c : cases) {
        RunnerWorld fresh;
        PlayerAnimationV2& a = *fresh.anim;
        a.leadLeg = c.leadLeg;
        a.rightInput = c.right;
        a.leftInput = c.left;
        a.applyInput(5);
        EXPECT_TRUE(a.launchFlag);
        const float P = 27.489f * c.share;
        EXPECT_NEAR(fresh.rb->pendingForce().z, P, 1e-3f) << c.leadLeg << c.right << c.left;
        EXPECT_NEAR(fresh.rb->pendingForce().y, P * 0.35f, 1e-3f);
        // Only the first press launches.
        a.applyInput(6);
        EXPECT_EQ(a.routineCount(), 1u);
    }
}

TEST_F(RunnerTest, FirstPressLeavesTheBlocksAndAnEarlyOneIsAFalseStart) {
    int falseStarts = 0;
    anim->falseStartHook = [&falseStarts] { ++falseStarts; };
    struct Case {
        int tick;
        bool canFalseStart;
        int falseStarts;
    };
    const Case cases[] = {{0, true, 1}, {1, true, 1}, {2, true, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        falseStarts = 0;
        anim->mode = PlayerAnimationV2::Set;
        anim->launchFlag = false;
        anim->canFalseStart = c.canFalseStart;
        anim->rightInput = true;
        anim->applyInput(c.tick);
        EXPECT_EQ(anim->mode, PlayerAnimationV2::Run);
        EXPECT_FALSE(anim->launchFlag);  // the launch comes with the next applyInput
        EXPECT_EQ(falseStarts, c.falseStarts) << "tick " << c.tick;
    }
}

TEST_F(RunnerTest, BotsReadTheirPathsAndKeepTheLastStatesBeyondThem) {
    att->setPaths(10);
    anim->init(RaceManager::RACE_EVENT_100M);
    anim->pathLength = 3;
    (*att->rightInputPath)[2] = 1;
    anim->readInput(2);
    EXPECT_TRUE(anim->rightInput);
    EXPECT_FALSE(anim->leftInput);
    (*att->rightInputPath)[5] = 0;
    anim->readInput(5);  // at or beyond pathLength: kept
    EXPECT_TRUE(anim->rightInput);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(RunnerTest, HideSwitchesOffTheArticlesAndLogsWhatIsMissing) {
    auto recorder = log.addRecorder();
    std::vector<engine::Ref<engine::MeshRenderer>> renderers;
    for (auto* article : {&att->smr_dummy, &att->smr_top, &att->smr_bottoms, &att->smr_shoes,
                          &att->smr_socks, &att->smr_headband}) {
        renderers.push_back((*article)->addComponent<engine::MeshRenderer>());
    }
    // The sleeve has nothing that draws it: the error is logged and swallowed.
    anim->hide();
    for (const auto& r : renderers) {
        EXPECT_FALSE(r->enabled());
    }
    EXPECT_FALSE(recorder->lines().empty());

    // pop hides after its delay of game time.
    for (const auto& r : renderers) {
        r->setEnabled(true);
    }
    anim->startRoutine(anim->pop(0.5f));
    world.runFrames(20, 1.0f / 60.0f);
    EXPECT_TRUE(renderers.front()->enabled());
    world.runFrames(15, 1.0f / 60.0f);
    EXPECT_FALSE(renderers.front()->enabled());
}

}  // namespace
}  // namespace game::test
