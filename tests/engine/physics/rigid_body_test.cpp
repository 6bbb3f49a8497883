/*
 * Checks how a rigid body turns forces, impulses, gravity and Transform edits into motion. Many
 * tests repeat the integration by hand with the step of 0.01 s and compare with `EXPECT_EQ`, so
 * the order of the floating-point operations matters on both sides. Continuous forces gather until
 * the next step, while impulses and velocity changes show at once. Other tests cover the rotation
 * lock, kinematic pushing, sleep, and the order of fixed updates and physics steps in the frame
 * loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math3d.h"
#include "physics_fixture.h"

namespace {

using engine::ForceMode;
using test::PhysicsTest;

struct ForceCase {
    const char* name;
    float mass;
    glm::vec3 v0;
    std::vector<glm::vec3> forces;
};

// For "two forces add" the sum is (2, 2, 1); divided by 2.5 and times 0.01 it adds (0.008, 0.008,
// 0.004), so the velocity becomes (1.008, -1.992, 3.004).
TEST_F(PhysicsTest, ContinuousForceChangesVelocityByForceOverMassTimesStepAtTheNextStep) {
    const std::vector<ForceCase> cases = {
        {"one force", 1.0f, {0.0f, 0.0f, 0.0f}, {{10.0f, 0.0f, 0.0f}}},
        {"two forces add", 2.5f, {1.0f, -2.0f, 3.0f}, {{3.0f, 0.0f, 1.0f}, {-1.0f, 2.0f, 0.0f}}},
        {"a runner's push",
         70.0f,
         {0.0f, 0.0f, 9.7f},
         {{0.0f, 0.0f, 1234.5f}, {0.0f, 0.0f, -0.61f}, {5.0f, 5.0f, 5.0f}}},
        {"a light block", 0.3f, {0.1f, 0.2f, 0.3f}, {{1e-3f, 7.0f, -2.0f}}},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = makeBox(c.name, {0.0f, 10.0f, 0.0f}, glm::vec3(1.0f), c.mass);
        auto& rb = body(o);
        rb.useGravity = false;
        rb.angularDrag = 0.0f;
        rb.setVelocity(c.v0);
        // A step with no force must leave the velocity exactly as set, or the comparison after the
        // forces would measure something else too.
        step();
        ASSERT_EQ(rb.velocity(), c.v0);

        glm::vec3 sum(0.0f);
        for (glm::vec3 f : c.forces) {
            rb.addForce(f);
            // Added in the same order as the calls, so that rounding gives the same bits as the
            // body's own sum.
            sum += f;
        }
        EXPECT_EQ(rb.velocity(), c.v0) << "not before the step";
        EXPECT_EQ(rb.pendingForce(), sum);
        step();
        const glm::vec3 expected = c.v0 + sum / c.mass * 0.01f;
        EXPECT_EQ(rb.velocity(), expected) << "exactly v + F / m × 0.01";
        EXPECT_EQ(rb.pendingForce(), glm::vec3(0.0f)) << "cleared after the step";
        step();
        EXPECT_EQ(rb.velocity(), expected) << "a force acts for one step only";
        // Each case puts its box at the same spot, so the old one has to be gone before the next
        // is made. The removal happens when the frame ends.
        w.scene.destroy(o);
        w.runFrame(0.0f);
    }
}

TEST_F(PhysicsTest, ImpulseAndVelocityChangeActAtOnce) {
    auto o = makeBox("Block", {0.0f, 10.0f, 0.0f}, glm::vec3(1.0f), 4.0f);
    auto& rb = body(o);
    rb.useGravity = false;
    const glm::vec3 j = glm::vec3(250.0f, -120.0f, 100.0f) / 90.0f;
    rb.addImpulse(j);
    // Divided by the mass of 4, and visible without a step.
    EXPECT_EQ(rb.velocity(), j / 4.0f);
    // The mass of 4 plays no part in this mode: x grows by the full 1.
    rb.addForce({1.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    EXPECT_EQ(rb.velocity(), j / 4.0f + glm::vec3(1.0f, 0.0f, 0.0f));
    // Unlike the two calls before it, this one waits for the step and then adds 3 × 0.01 = 0.03 to
    // y.
    rb.addForce({0.0f, 3.0f, 0.0f}, ForceMode::Acceleration);
    step();
    EXPECT_EQ(rb.velocity(),
              j / 4.0f + glm::vec3(1.0f, 0.0f, 0.0f) + glm::vec3(0.0f, 3.0f, 0.0f) * 0.01f)
        << "an acceleration ignores the mass";
}

TEST_F(PhysicsTest, GravityIntegratesSemiImplicitlyAndCanBeSwitchedOff) {
    auto falling = makeBox("Falling", {0.0f, 50.0f, 0.0f});
    auto floating = makeBox("Floating", {5.0f, 50.0f, 0.0f});
    body(floating).useGravity = false;
    // A reference integration by hand. The velocity is updated first and the position then uses
    // the new value; with the old velocity the body would not move at all in the first step.
    glm::vec3 v(0.0f), p(0.0f, 50.0f, 0.0f);
    for (int i = 0; i < 30; ++i) {
        step();
        v += physics.gravity * 0.01f;
        p += v * 0.01f;
    }
    EXPECT_EQ(body(falling).velocity(), v);
    EXPECT_EQ(falling->transform().position(), p) << "the Transform follows the body";
    EXPECT_EQ(body(floating).velocity(), glm::vec3(0.0f));
    EXPECT_EQ(floating->transform().position(), glm::vec3(5.0f, 50.0f, 0.0f));

    // Gravity is a plain field that the next step reads, so the change applies to a body already
    // falling.
    physics.gravity = {0.0f, -1.0f, 0.0f};
    const glm::vec3 before = body(falling).velocity();
    step();
    EXPECT_EQ(body(falling).velocity(), before + glm::vec3(0.0f, -0.01f, 0.0f));
}

TEST_F(PhysicsTest, RotationLockKeepsTheRotationCodeSetUnderOffCentrePushesAndContacts) {
    makeGround();
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        // The two boxes stand 20 apart, so the first cannot disturb the second.
        auto o = makeBox(locked ? "Locked" : "Free", {locked ? 0.0f : 20.0f, 0.5f, 0.0f},
                         {0.6f, 1.0f, 0.6f}, 70.0f);
        auto& rb = body(o);
        rb.freezeRotation = locked;
        const glm::quat yaw = engine::euler(0.0f, 30.0f, 0.0f);
        o->transform().localRotation = yaw;
        // A post that the body's corner runs into, and pushes off its centre.
        auto post = w.scene.createObject("Post");
        post->transform().localPosition =
            o->transform().localPosition + glm::vec3(0.4f, 0.5f, 3.0f);
        post->addComponent<engine::BoxCollider>(glm::vec3(0.2f, 1.0f, 0.2f));
        // The point lies to the side of and above the centre, so the impulse brings spin as well
        // as speed. The torque below adds more.
        rb.addForceAtPosition({0.0f, 0.0f, 300.0f},
                              o->transform().position() + glm::vec3(0.3f, 0.4f, 0.0f),
                              ForceMode::Impulse);
        rb.addTorque({0.0f, 50.0f, 0.0f}, ForceMode::Impulse);
        step(200);
        if (locked) {
            // Compared exactly: the lock may not let even a tiny drift build up over 200 steps.
            EXPECT_EQ(o->transform().rotation(), yaw);
            EXPECT_EQ(rb.angularVelocity(), glm::vec3(0.0f));
        } else {
            EXPECT_GT(engine::angleBetween(o->transform().rotation(), yaw), 1.0f);
        }
    }
}

TEST_F(PhysicsTest, RotationSetByCodeIsTakenByALockedBody) {
    auto o = makeBox("Runner", {0.0f, 5.0f, 0.0f});
    auto& rb = body(o);
    rb.freezeRotation = true;
    rb.useGravity = false;
    // One step with the old rotation first, so that the turn below is a change to a body already
    // simulated.
    step();
    const glm::quat turned = engine::euler(0.0f, 90.0f, 0.0f);
    o->transform().localRotation = turned;
    step(5);
    // The lock stops rotation caused by physics, not by code: the new rotation is neither undone
    // nor altered in five steps.
    EXPECT_EQ(o->transform().rotation(), turned);
    // The body is now long along x: a ray from the side along z meets it at x = 0.
    const auto hit = physics.raycast({0.0f, 5.0f, -5.0f}, {0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsTest, TransformChangedByCodeTeleportsTheBodyAndKeepsItsVelocity) {
    auto o = makeBox("Box", {0.0f, 5.0f, 0.0f});
    auto& rb = body(o);
    rb.useGravity = false;
    rb.setVelocity({1.0f, 0.0f, 0.0f});
    step();
    o->transform().localPosition = {10.0f, 2.0f, 3.0f};
    step();
    // The step starts from the new place and then moves 1 × 0.01 along x, so the teleport is taken
    // in before the integration.
    EXPECT_EQ(o->transform().position(), glm::vec3(10.0f + 0.01f, 2.0f, 3.0f));
    EXPECT_EQ(rb.velocity(), glm::vec3(1.0f, 0.0f, 0.0f));
    // Goes the other way, from body to Transform, and shows there without a step.
    rb.setPosition({-4.0f, 1.0f, 0.0f});
    EXPECT_EQ(o->transform().position(), glm::vec3(-4.0f, 1.0f, 0.0f));
    const auto hit = physics.raycast({-4.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit) << "a ray sees the teleport before the next step";
    EXPECT_EQ(hit->gameObject, o);
}

TEST_F(PhysicsTest, KinematicBodyMovedByCodePushesADynamicOne) {
    makeGround();
    auto pusher = makeBox("Pusher", {0.0f, 0.5f, 0.0f});
    body(pusher).isKinematic = true;
    // The pusher's front face is at 0.5 and the box's rear face at 0.7, so there is a gap of 0.2
    // to close first.
    auto box = makeBox("Box", {0.0f, 0.5f, 1.2f});
    step(10);
    for (int i = 0; i < 50; ++i) {
        // Fifty moves of 0.02 take the pusher to z = 1. Two boxes of length 1 then need their
        // centres 1 apart, which puts the other box near 2; the check at 1.9 leaves some slack.
        body(pusher).movePosition(pusher->transform().position() + glm::vec3(0.0f, 0.0f, 0.02f));
        step();
    }
    EXPECT_NEAR(pusher->transform().position().z, 1.0f, 1e-5f);
    EXPECT_GT(box->transform().position().z, 1.9f) << "pushed ahead of the kinematic body";
    body(pusher).addForce({0.0f, 1000.0f, 0.0f});
    step();
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f) << "forces don't move it";
}

TEST_F(PhysicsTest, RestingBodyFallsAsleepAndWakesWhenPushed) {
    makeGround();
    auto box = makeBox("Box", {0.0f, 0.5f, 0.0f});
    // Four seconds, enough for the box to come to rest and be put to sleep.
    step(400);
    EXPECT_TRUE(body(box).isSleeping());
    body(box).addForce({0.0f, 0.0f, 500.0f});
    // The call itself wakes the body, before any step has used the force.
    EXPECT_FALSE(body(box).isSleeping());
    step();
    EXPECT_GT(body(box).velocity().z, 0.0f);

    auto awake = makeBox("Awake", {5.0f, 0.5f, 0.0f});
    // After the same four seconds at rest this body must still be awake.
    body(awake).canSleep = false;
    step(400);
    EXPECT_FALSE(body(awake).isSleeping());
}

TEST_F(PhysicsTest, TheFrameLoopStepsPhysicsAfterTheFixedUpdates) {
    struct Pusher : engine::Component {
        // Forces last for one step, so this has to run again before each of them.
        void fixedUpdate() override { getComponent<engine::RigidBody>()->addForce({0, 0, 2}); }
    };
    physics.attachTo(w.loop);
    auto o = makeBox("Box", {0.0f, 5.0f, 0.0f}, glm::vec3(1.0f), 2.0f);
    body(o).useGravity = false;
    o->addComponent<Pusher>();
    // 3 × 0.02 s at 0.01 s per step.
    w.runFrames(3, 0.02f);  // six steps
    EXPECT_EQ(physics.stepCount(), 6);
    glm::vec3 v(0.0f);
    // Each step adds 2 / 2 × 0.01 = 0.01, so z ends near 0.06. If physics stepped before the fixed
    // updates, the first step would have no force and only about 0.05 would be reached.
    for (int i = 0; i < 6; ++i)
        v += glm::vec3(0, 0, 2) / 2.0f * 0.01f;
    EXPECT_EQ(body(o).velocity(), v);
}

}  // namespace
