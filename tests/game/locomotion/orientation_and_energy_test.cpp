/*
 * Checks how a racer is steered round the track and how its energy is shown. The orientation tests
 * place the rigid body at chosen points around two bend centres and read back the segment,
 * position, force and heading. The energy tests set a level directly, then let update or whole
 * frames carry it to the sweat particles and the bar. Both fixtures build on the same hand-driven
 * racer, so a result comes from the calls a test makes and not from a running race.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "game/locomotion/energy_meter_controller.h"
#include "game/locomotion/orientation_controller.h"
#include "tests/game/locomotion/runner_fixture.h"

namespace game::test {
namespace {

constexpr float R = 60.0f;  // lane radius of the test racer

class OrientationTest : public ::testing::Test, public RunnerWorld {
  protected:
    OrientationController* oc = nullptr;

    OrientationTest() {
        oc = racer->getComponent<OrientationController>().get();
        auto bend1 = world.scene.createObject("Curve 1 Sphere");
        bend1->transform().setPosition({0.0f, 0.0f, 200.0f});
        auto bend2 = world.scene.createObject("Curve 2 Sphere");
        // The first bend's centre is at z = 200 and the second stays at the origin, so the
        // straights lie between z = 0 and z = 200.
        oc->sphere1 = bend1;
        oc->sphere2 = bend2;
        oc->sphere = bend1;
    }

    void placeAt(glm::vec3 p) { rb->setPosition(p); }
};

TEST_F(OrientationTest, ClassifiesSegmentsAtTheBendEnds) {
    struct Case {
        glm::vec3 p;
        int segment;
    };
    const Case cases[] = {
        {{R, 0.0f, 0.0f}, OrientationController::SEGMENT_BEND_2},  // exactly at sphere2_z
        {{R, 0.0f, -5.0f}, OrientationController::SEGMENT_BEND_2},
        {{R, 0.0f, 205.0f}, OrientationController::SEGMENT_BEND_1},
        {{R, 0.0f, 200.0f}, OrientationController::SEGMENT_HOME_STRAIGHT},  // between
        {{-R, 0.0f, 100.0f}, OrientationController::SEGMENT_BACK_STRAIGHT},
    };
    oc->distance = R;
    for (const Case& c : cases) {
        // The check may change the current sphere, so it is put back to keep one case from
        // deciding the next.
        oc->sphere = oc->sphere1;  // every case leaves a bend or stays on one
        placeAt(c.p);
        oc->checkOrientationPosition();
        EXPECT_EQ(oc->trackSegment, c.segment) << c.p.x << " " << c.p.z;
    }
}

TEST_F(OrientationTest, LeavingABendSnapsOntoTheLaneLineOnce) {
    oc->distance = R;
    oc->sphere = oc->sphere2;
    // The racer is 0.8 outside the lane line and drifting outwards at 2. The snap must take away
    // both, and leave height, progress along z and the other two velocity components alone.
    placeAt({R + 0.8f, 1.0f, 0.4f});
    rb->setVelocity({2.0f, -1.0f, 20.0f});
    oc->updateOrientation(true);
    EXPECT_EQ(oc->trackSegment, OrientationController::SEGMENT_HOME_STRAIGHT);
    EXPECT_EQ(racer->transform().position(), glm::vec3(R, 1.0f, 0.4f));
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f, -1.0f, 20.0f));
    // Further along the straight nothing moves it again.
    placeAt({R + 0.5f, 1.0f, 50.0f});
    oc->updateOrientation(true);
    EXPECT_EQ(racer->transform().position().x, R + 0.5f);
}

TEST_F(OrientationTest, PushesBackIntoTheLaneBandOnABend) {
    struct Case {
        float radius;
        float push;  // along the racer's right (positive: outwards)
    };
    // With the lane at 60 the three radii are 60.2, 59.5 and 58.7: just outside, inside the band,
    // and past its inner edge.
    const Case cases[] = {
        {R + 0.2f, -OrientationController::LANE_FORCE},  // outside: inwards
        {R - 0.5f, 0.0f},                                // within the band
        {R - 1.3f, OrientationController::LANE_FORCE},   // too far inside: outwards
    };
    oc->distance = R;
    for (const Case& c : cases) {
        // On bend 1, a third of the way round, turned to its tangent first.
        const float a = 3.14159265f / 3.0f;
        // The bend's centre is (0, 200) in x and z, so this point lies exactly c.radius away from
        // it, at 60 of the bend's 180 degrees.
        placeAt({c.radius * std::cos(a), 0.0f, 200.0f + c.radius * std::sin(a)});
        oc->updateOrientation(false);
        // Pending force adds up over the cases, as no physics step clears it here. Only the
        // difference across the second call is this case's push.
        const glm::vec3 before = rb->pendingForce();
        oc->updateOrientation(true);
        const glm::vec3 push = rb->pendingForce() - before;
        EXPECT_NEAR(glm::dot(push, racer->transform().right()), c.push, 1e-3f) << c.radius;
        // The dot product gives the signed push along the right axis. An equal length shows that
        // no part of the force points anywhere else.
        EXPECT_NEAR(glm::length(push), std::abs(c.push), 1e-3f);
    }
}

TEST_F(OrientationTest, TurnsTheRacerToItsBendTangent) {
    oc->distance = R;
    placeAt({R, 0.0f, 200.5f});  // at the start of bend 1: still running +z
    oc->updateOrientation(false);
    EXPECT_NEAR(anim->gyro->transform().forward().z, 1.0f, 1e-3f);
    placeAt({0.0f, 0.0f, 200.0f + R});  // the top of bend 1: running towards -x
    oc->updateOrientation(false);
    EXPECT_NEAR(anim->gyro->transform().forward().x, -1.0f, 1e-3f);
    EXPECT_NEAR(racer->transform().forward().x, -1.0f, 1e-3f);
}

class EnergyMeterTest : public ::testing::Test, public RunnerWorld {
  protected:
    EnergyMeterController* emc = nullptr;
    engine::Ref<engine::Image> bar;

    EnergyMeterTest() {
        emc = racer->getComponent<EnergyMeterController>().get();
        bar = world.scene.createObject("Energy Bar")->addComponent<engine::Image>();
        emc->setUIImage(bar);
        // The bar has to be assigned before this frame, because init gives it its starting colour.
        world.runFrame(1.0f / 60.0f);  // its scene start: init
    }
};

TEST_F(EnergyMeterTest, SweatStartsBelowSixtyAndGrowsAfterwards) {
    // The limit itself is tested from both sides: 60 leaves the sweat off, 59 switches it on.
    emc->adjustForEnergyLevel(60.0f);
    EXPECT_FALSE(emc->sweatFlag);
    emc->adjustForEnergyLevel(59.0f);
    EXPECT_TRUE(emc->sweatFlag);
    EXPECT_TRUE(emc->sweatParticles->isEmitting());
    EXPECT_EQ(emc->sweatParticles->object().transform().localScale, glm::vec3(1.0f));
    emc->adjustForEnergyLevel(40.0f);
    EXPECT_EQ(emc->sweatParticles->object().transform().localScale, glm::vec3(0.6f));
}

TEST_F(EnergyMeterTest, BarShowsTheEnergyAndBlinksWhenLow) {
    emc->update();  // at exactly 100 the bar keeps what init gave it
    EXPECT_EQ(bar->color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    emc->adjustForEnergyLevel(37.0f);
    emc->update();
    EXPECT_FLOAT_EQ(bar->object().transform().localScale.x, 0.37f);
    // Red rises as energy falls: at 37 it is 1 - 37/120, about 0.69.
    EXPECT_NEAR(bar->color.r, 1.0f - 37.0f / 120.0f, 1e-6f);
    EXPECT_EQ(bar->color.a, 1.0f);  // solid at 37
    // At 36.9 the opacity follows a triangle wave of period 2/3 s.
    emc->adjustForEnergyLevel(36.9f);
    float lowest = 1.0f;
    // 40 frames of 1/60 s last 2/3 s, one whole period, so the low point is passed whatever the
    // phase at which the wave starts.
    for (int frame = 0; frame < 40; ++frame) {
        world.runFrame(1.0f / 60.0f);
        lowest = std::min(lowest, bar->color.a);
    }
    EXPECT_LT(lowest, 0.1f);
}

}  // namespace
}  // namespace game::test
