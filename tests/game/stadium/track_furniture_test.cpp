/*
 * Builds the whole stadium in a physics world and checks how its starting blocks and hurdles
 * behave. One part follows the pedal routine, which keeps a block's pedals under a racer's feet
 * until the set command. Another checks that blocks rest until kicked and where the kick sends
 * them, and the last that a hurdle stops colliding with a body that has touched it. Tests advance
 * the world in fixed steps, usually letting objects settle before measuring. Velocities from a
 * kick are read before the next step, so gravity and contacts have not changed them yet.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/particle_system.h"
#include "game/race/hurdle_controller.h"
#include "game/race/race_manager.h"
#include "game/race/starting_block_controller.h"
#include "game/scene/stadium_builder.h"

namespace game {
namespace {

// A fixed step, so frame counts in the tests are times: 60 frames are one second and 240 are four.
constexpr float FRAME = 1.0f / 60.0f;

/// Owns the pedal routine in these tests, as the race manager does in the game.
class RoutineOwner : public engine::Component {};

/// The whole stadium in a world with physics, a race manager and a racer with two feet.
class FurnitureTest : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the stadium already stands when the physics
    // is attached to the loop. Without attachTo, running frames would not move any bodies. The
    // status starts at the marks stage, in which the pedals follow the feet.
    FurnitureTest() {
        physics.attachTo(world.loop);
        raceManager = world.scene.createObject("Race Manager")->addComponent<RaceManager>();
        raceManager->raceStatus = RaceManager::STATUS_MARKS;
        racer = world.scene.createObject("Racer");
        // The routine is handed only the racer, so the feet are placed below it in the hierarchy
        // under these names for it to find.
        auto hips = world.scene.createObject("root", racer);
        rightFoot = world.scene.createObject("footRight", hips);
        leftFoot = world.scene.createObject("footLeft", hips);
        owner = world.scene.createObject("Owner")->addComponent<RoutineOwner>();
    }

    // Lanes count from 1 and the array from 0, so lane 5 is entry 4, as in the starting lines used
    // by the tests.
    engine::Ref<engine::GameObject> block(int event, int lane) const {
        return stadium.startingBlocks[event][lane - 1];
    }
    static StartingBlockController& controllerOf(const engine::Ref<engine::GameObject>& b) {
        return *b->getComponent<StartingBlockController>();
    }

    // The order of these members matters: the physics and the stadium are both built from the
    // world's scene, so the world must come first. It is also destroyed last.
    engine::World world{42u};
    engine::PhysicsWorld physics{world.scene};
    Stadium stadium = StadiumBuilder(world.scene).build();
    engine::Ref<RaceManager> raceManager;
    engine::Ref<engine::GameObject> racer, rightFoot, leftFoot;
    engine::Ref<RoutineOwner> owner;
};

// Takes the routine through its three stages: pedals placed when it starts, dragged along while
// the status is marks, and left alone once the status is set.
TEST_F(FurnitureTest, PedalsFollowTheFeetUntilTheSetCommand) {
    world.runFrames(30, FRAME);  // the blocks settle on the ground
    auto b = block(RACE_EVENT_100M, 5);
    auto& c = controllerOf(b);
    // The heights are taken before the routine starts, as it may change only x and z.
    const float rightHeight = c.rightPedal->transform().position().y;
    const float leftHeight = c.leftPedal->transform().position().y;
    const glm::vec3 line = stadium.startingLines[RACE_EVENT_100M][4]->transform().position();
    rightFoot->transform().setPosition(line + glm::vec3(0.1f, 0.3f, -0.9f));
    leftFoot->transform().setPosition(line + glm::vec3(-0.1f, 0.25f, -0.6f));

    // The checks below follow without a frame in between, so the routine must place the pedals as
    // soon as it is started.
    owner->startRoutine(StartingBlockController::setBlockPedals(b, racer, raceManager));
    auto expectUnder = [&](const engine::Ref<engine::GameObject>& pedal, glm::vec3 foot,
                           float height) {
        const glm::vec3 p = pedal->transform().position();
        EXPECT_NEAR(p.x, foot.x, 1e-4f);
        EXPECT_NEAR(p.z, foot.z, 1e-4f);
        EXPECT_NEAR(p.y, height, 1e-4f);  // the pedals keep their height
    };
    expectUnder(c.rightPedal, rightFoot->transform().position(), rightHeight);
    expectUnder(c.leftPedal, leftFoot->transform().position(), leftHeight);

    // The feet shift while the first command is shown: the pedals are dragged along.
    rightFoot->transform().translate({0.05f, 0.1f, -0.08f}, engine::Space::World);
    leftFoot->transform().translate({-0.03f, 0.0f, 0.04f}, engine::Space::World);
    world.runFrame(FRAME);
    expectUnder(c.rightPedal, rightFoot->transform().position(), rightHeight);
    expectUnder(c.leftPedal, leftFoot->transform().position(), leftHeight);

    // The routine notices the change on the next frame. The position is recorded after that frame,
    // and the foot then moves by 0.5, so a pedal that still followed would be far outside the
    // 0.001 allowed.
    raceManager->raceStatus = RaceManager::STATUS_SET;
    world.runFrame(FRAME);
    const glm::vec3 rightAtSet = c.rightPedal->transform().position();
    rightFoot->transform().translate({0.0f, 0.0f, 0.5f}, engine::Space::World);
    world.runFrames(3, FRAME);
    EXPECT_LT(glm::length(c.rightPedal->transform().position() - rightAtSet), 1e-3f);
    EXPECT_EQ(owner->routineCount(), 0u);
}

// The routine holds references to objects that can disappear while it waits. It must then end by
// itself, which is seen in the owner's routine count dropping from one to zero.
TEST_F(FurnitureTest, PedalRoutineEndsWhenTheRacerIsGoneOrTheBlockHidden) {
    auto b = block(RACE_EVENT_60M, 3);
    owner->startRoutine(StartingBlockController::setBlockPedals(b, racer, raceManager));
    world.runFrame(FRAME);
    EXPECT_EQ(owner->routineCount(), 1u);
    world.scene.destroy(racer);
    // Two frames, because the racer is destroyed only at the end of the first one and the routine
    // can see that in the second.
    world.runFrames(2, FRAME);
    EXPECT_EQ(owner->routineCount(), 0u);

    // This racer has no feet, yet the routine keeps running, so it is the hiding of the block that
    // ends it below.
    auto other = world.scene.createObject("Other Racer");
    owner->startRoutine(StartingBlockController::setBlockPedals(b, other, raceManager));
    world.runFrame(FRAME);
    EXPECT_EQ(owner->routineCount(), 1u);
    b->setActive(false);
    world.runFrames(2, FRAME);
    EXPECT_EQ(owner->routineCount(), 0u);
}

TEST_F(FurnitureTest, BlocksRestOnTheGroundUntilKicked) {
    world.runFrames(60, FRAME);
    for (int event = 0; event < RACE_EVENT_COUNT; ++event) {
        for (int lane = 1; lane <= TrackLayout::LANE_COUNT; ++lane) {
            auto b = block(event, lane);
            const auto& line = stadium.startingLines[event][lane - 1]->transform();
            // Where the builder puts a block: one unit behind its line, against the line's forward
            // direction, and 0.22 above it. After a second of physics it may be at most 0.02 from
            // there.
            const glm::vec3 placed = line.position() - line.forward() + glm::vec3(0, 0.22f, 0);
            EXPECT_LT(glm::length(b->transform().position() - placed), 0.02f)
                << b->name() << " moved while resting";
            EXPECT_LT(glm::length(b->getComponent<engine::RigidBody>()->velocity()), 0.05f);
        }
    }
}

// Checks the kick twice: the velocity and turn right after the call, then the place where the
// block comes to rest four seconds later.
TEST_F(FurnitureTest, LaunchKickThrowsTheBlockBackAndUpAndItLandsBehindItsPlace) {
    world.runFrames(10, FRAME);
    // A 200m block on bend 2: its forward is not an axis, so "back" is truly along it.
    auto b = block(RACE_EVENT_200M, 6);
    auto& c = controllerOf(b);
    auto rb = b->getComponent<engine::RigidBody>();
    const glm::vec3 forward = b->transform().forward();
    const glm::vec3 start = b->transform().position();
    const glm::quat rotation = b->transform().rotation();

    const glm::vec2 draw{0.3f, 0.4f};  // scaled to length 1: (0.6, 0.8)
    c.addLaunchForce(draw);
    // The kick is 250 up, 120 against the block's forward and 100 along the scaled draw, which
    // gives (60, 80, 0) in world axes. The sum is divided by 90 and by the mass. Up and scatter
    // add to 330 on y, apart from any part of forward, so about 3.67 before the mass.
    const glm::vec3 expected =
        (250.0f * glm::vec3(0, 1, 0) - 120.0f * forward + glm::vec3(60.0f, 80.0f, 0.0f)) / 90.0f /
        StadiumBuilder::BLOCK_MASS;
    EXPECT_LT(glm::length(rb->velocity() - expected), 1e-3f);
    // The draw also tilts the block: 300 times 0.6 over 90 is 2 about x, and 300 times 0.8 over 90
    // is about 2.67 about y. Multiplying on the right applies the turn in the block's own axes.
    EXPECT_LT(engine::angleBetween(
                  b->transform().rotation(),
                  rotation * engine::euler(300.0f * 0.6f / 90.0f, 300.0f * 0.8f / 90.0f, 0.0f)),
              0.01f);
    ASSERT_TRUE(c.sparks);
    EXPECT_TRUE(c.sparks->isEmitting());

    // The peak has to be tracked during the flight, because the block is back on the ground when
    // the loop ends.
    float highest = start.y;
    for (int i = 0; i < 240; ++i) {
        world.runFrame(FRAME);
        highest = std::max(highest, b->transform().position().y);
    }
    EXPECT_GT(highest, start.y + 0.2f);
    EXPECT_FALSE(c.sparks->isEmitting());  // a short burst
    const glm::vec3 rest = b->transform().position();
    // The dot product measures the way travelled along forward, so a negative value means
    // backwards whatever direction the bend gives the block.
    EXPECT_LT(glm::dot(rest - start, forward), -0.4f) << "thrown back down the track";
    EXPECT_LT(glm::length(rb->velocity()), 0.05f) << "at rest";
    EXPECT_GT(rest.y, 0.0f);
    EXPECT_LT(rest.y, 0.45f) << "lying on the ground";
}

// A zero draw has no direction to scale to length 1, so it must add no scatter at all. What
// remains is 250/90, about 2.78 up, and 120/90, about 1.33 back, which is -z for this event.
TEST_F(FurnitureTest, LaunchWithoutScatterIsStraightBackAndUp) {
    auto b = block(RACE_EVENT_100M, 1);
    auto rb = b->getComponent<engine::RigidBody>();
    controllerOf(b).addLaunchForce(glm::vec2(0.0f));
    EXPECT_LT(glm::length(rb->velocity() - glm::vec3(0.0f, 250.0f / 90.0f, -120.0f / 90.0f)),
              1e-4f);
    // A random kick keeps the up and back parts; the scatter is one unit long.
    auto other = block(RACE_EVENT_100M, 2);
    controllerOf(other).addLaunchForce();
    const glm::vec3 v = other->getComponent<engine::RigidBody>()->velocity();
    // Taking away the fixed up and back parts leaves the random one. Its direction is unknown, so
    // only its length, 100/90 or about 1.11, and its missing z part can be checked.
    const glm::vec3 scatter = v - glm::vec3(0.0f, 250.0f / 90.0f, -120.0f / 90.0f);
    EXPECT_NEAR(glm::length(scatter), 100.0f / 90.0f, 1e-3f);
    EXPECT_NEAR(scatter.z, 0.0f, 1e-4f);
}

// The kick starts the sparks, and hiding the block must stop them, as a burst still playing would
// carry on when the block is shown again. The state is read while the block is hidden.
TEST_F(FurnitureTest, HiddenBlockShowsNoSparksWhenItComesBack) {
    auto b = block(RACE_EVENT_400M, 8);
    controllerOf(b).addLaunchForce(glm::vec2(1.0f, 0.0f));
    b->setActive(false);
    EXPECT_FALSE(controllerOf(b).sparks->isPlaying());
}

/// A hurdle standing on its own patch of ground, and a ball.
class HurdleTest : public FurnitureTest {
  protected:
    // The ball gets the Player tag and a body with mass, so it can stand in for a racer in real
    // contacts as well as in ones made by hand.
    HurdleTest() {
        hurdle = StadiumBuilder(world.scene)
                     .buildHurdle("Test Hurdle", {}, {0.0f, 0.0f, 100.0f}, {0.0f, 0.0f, 1.0f});
        hc = hurdle->getComponent<HurdleController>();
        ball = world.scene.createObject("Ball");
        ball->setTag("Player");
        ball->addComponent<engine::RigidBody>()->mass = 2.0f;
        ballCollider = ball->addComponent<engine::SphereCollider>(0.1f);
    }
    // True only when the bar and both sticks ignore the collider. A false result therefore means
    // that at least one of the three still collides, not that all do.
    bool passesThrough(const engine::Ref<engine::Collider>& c) const {
        return physics.isCollisionIgnored(c, hc->barCollider) &&
               physics.isCollisionIgnored(c, hc->stickCollider_right) &&
               physics.isCollisionIgnored(c, hc->stickCollider_left);
    }

    engine::Ref<engine::GameObject> hurdle, ball;
    engine::Ref<HurdleController> hc;
    engine::Ref<engine::Collider> ballCollider;
};

// Ignoring starts with the first contact and not before, and it applies to the body that touched.
// Contact with the ground must not count, or the hurdle would sink through what it stands on.
TEST_F(HurdleTest, GivesWayAfterTheFirstContactButNotToTheGround) {
    ASSERT_TRUE(hc->barCollider && hc->stickCollider_right && hc->stickCollider_left);
    world.runFrames(30, FRAME);  // the hurdle stands on the ground meanwhile
    auto ground = stadium.ground->getComponent<engine::Collider>();
    EXPECT_FALSE(physics.isCollisionIgnored(ground, hc->barCollider));
    EXPECT_FALSE(passesThrough(ballCollider));

    // The contact is made by hand and passed straight to the handler, so the test does not depend
    // on the physics producing one.
    engine::Collision hit;
    hit.collider = ballCollider;
    hit.gameObject = ball;
    hit.otherTag = "Player";
    hc->onCollisionEnter(hit);
    EXPECT_TRUE(passesThrough(ballCollider));

    engine::Collision groundHit;
    groundHit.collider = ground;
    groundHit.otherTag = "Ground";
    hc->onCollisionEnter(groundHit);
    EXPECT_FALSE(physics.isCollisionIgnored(ground, hc->barCollider));
}

// The same rule with a real contact: collisions are ignored only after a touch, so passing through
// shows that the ball did meet the hurdle first.
TEST_F(HurdleTest, ABallDroppedOnTheBarTouchesItOnceAndFallsThrough) {
    world.runFrames(30, FRAME);
    // The bar is 0.914 above the hurdle's origin. The ball starts 0.5 over it and 0.2 to the side,
    // clear of the hurdle.
    const glm::vec3 bar = hurdle->transform().position() + glm::vec3(0.0f, 0.914f, 0.0f);
    ball->transform().setPosition(bar + glm::vec3(0.2f, 0.5f, 0.0f));
    for (int i = 0; i < 120; ++i) {
        world.runFrame(FRAME);
    }
    EXPECT_TRUE(passesThrough(ballCollider));
    // A ball still lying on the bar would be at 0.914 or higher, so a height below 0.3 can only
    // mean that it came down past the bar.
    EXPECT_LT(ball->transform().position().y, 0.3f) << "fell through to the ground";
}

}  // namespace
}  // namespace game
