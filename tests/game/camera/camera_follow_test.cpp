// The race camera's frame update: where each mode puts the rig, how fast it gets there, the
// camera animation under the rig and the big-screen camera.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/math3d.h"
#include "engine/core/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/camera.h"
#include "game/camera/big_screen_camera_controller.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_rig_animator.h"
#include "game/camera/camera_rig_builder.h"
#include "game/locomotion/player_animation_v2.h"
#include "game/race/race_manager.h"

namespace game {
namespace {

using CC = CameraController;

// Compares axis by axis, so a failure names the coordinate that is off.
void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Builds a complete camera rig in a small world, plus a reference object that is turned and placed
// away from the origin. The turn matters: a mode that applied its offset along world axes instead
// of the reference's would land in the wrong place.
class CameraFollowTest : public ::testing::Test {
  protected:
    CameraFollowTest() {
        world.services.prefs = &prefs;
        controller =
            world.scene.createObject("Camera Controller")->addComponent<CameraController>();
        for (const char* name : {"60m Start", "100m Start", "200m Start", "400m Start"})
            world.scene.createObject(name);
        raceManager = world.scene.createObject("Race Manager")->addComponent<RaceManager>();
        // The start markers have to exist by now, because the builder places the rig relative to
        // "100m Start".
        rig = CameraRigBuilder::build(world.scene, *controller, raceManager);
        // A reference turned a quarter to the right: its forward is world +x, its right -z.
        reference = world.scene.createObject("Reference");
        reference->transform().setPosition(REFERENCE_POS);
        reference->transform().setRotation(engine::euler(0.0f, 90.0f, 0.0f));
    }

    /// Puts the rig at `p`, looking along world forward.
    void placeRig(glm::vec3 p) {
        rig.rig->transform().setPosition(p);
        // glm takes w first, so this is the identity rotation.
        rig.rig->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    }

    static constexpr glm::vec3 REFERENCE_POS{10.0f, 2.0f, 20.0f};
    engine::PreferenceStore prefs = engine::PreferenceStore::inMemory();
    engine::World world;
    engine::Ref<CameraController> controller;
    engine::Ref<RaceManager> raceManager;
    CameraRigBuilder::Rig rig;
    engine::Ref<engine::GameObject> reference;
};

TEST_F(CameraFollowTest, EveryModeAimsAtItsTargetAroundTheReference) {
    const glm::vec3 rigAt{0.0f, 5.0f, 0.0f};
    const glm::quat referenceRot = engine::euler(0.0f, 90.0f, 0.0f);
    // Rotation targets: either the reference's own rotation, or a forward direction.
    struct Case {
        int mode;
        glm::vec3 position;
        bool sameRotationAsReference;
        // Points from where the rig is now, not from where it is heading. The look direction
        // therefore changes as the rig moves, and the cases below subtract rigAt for that reason.
        glm::vec3 lookDirection;  // used when not the reference's rotation
    };
    // With forward along +x and right along -z, SIDE_RIGHT works out as x = 10 + 2.5, y = 2 + 1.34
    // and z = 20 - 3.1 - 1 = 15.9. STATIONARY is 5 behind the reference and 0.5 above it.
    const Case cases[] = {
        {CC::STATIONARY, {5.0f, 2.5f, 20.0f}, true, {}},
        {CC::STATIONARY_SLOW, {5.0f, 2.5f, 20.0f}, true, {}},
        // Distance 1: offset (3.1, 1.34, 2.5) along the reference's axes, plus its right x 1.
        {CC::SIDE_RIGHT, {12.5f, 3.34f, 15.9f}, false, {0.0f, 0.0f, 1.0f}},
        {CC::SIDE_LEFT, {17.0f, 1.0f, 24.0f}, false, glm::vec3(10.0f, 1.0f, 20.0f) - rigAt},
        {CC::ISOMETRIC, {13.0f, 2.0f, 21.0f}, false, glm::vec3(10.0f, 0.0f, 20.0f) - rigAt},
        {CC::TV, {15.0f, 3.0f, 23.0f}, false, glm::vec3(10.0f, 1.0f, 20.0f) - rigAt},
        // A marker has no head: the camera takes the marker's own place and facing.
        {CC::FIRSTPERSON, REFERENCE_POS, true, {}},
        {CC::THIRDPERSON, {8.5f, 3.0f, 19.0f}, false, glm::vec3(10.0f, 0.0f, 20.0f) - rigAt},
        {CC::TOPDOWN, {9.5f, 10.0f, 20.0f}, false, glm::vec3(10.0f, 0.0f, 20.0f) - rigAt},
    };
    controller->setCameraDistance(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Has to come before updateTarget, since the aim is computed from the rig's current
        // position.
        placeRig(rigAt);
        controller->setCameraFocus(reference, c.mode);
        ASSERT_TRUE(controller->updateTarget());
        // A reference without a runner's animation counts as speed 1, the extra unit to the right
        // in the SIDE_RIGHT row.
        EXPECT_EQ(controller->referenceSpeed, 1.0f);
        expectNear(controller->targetPos, c.position);
        if (c.sameRotationAsReference) {
            // Compares the angle between the rotations, not their components, because a quaternion
            // and its negation describe the same rotation.
            EXPECT_LT(engine::angleBetween(controller->targetRot, referenceRot), 0.01f);
        } else {
            expectNear(controller->targetRot * engine::VEC_FORWARD,
                       glm::normalize(c.lookDirection));
            // World up: the picture is never rolled.
            EXPECT_NEAR((controller->targetRot * engine::VEC_RIGHT).y, 0.0f, 1e-5f);
        }
    }

    // A mode outside the table keeps the last target.
    controller->setCameraFocus(reference, 42);
    ASSERT_TRUE(controller->updateTarget());
    // This is the position from the TOPDOWN row, so that row has to stay last in the table.
    expectNear(controller->targetPos, {9.5f, 10.0f, 20.0f});
}

TEST_F(CameraFollowTest, ARunnerIsFollowedByItsSpeedAndFromItsHead) {
    auto runner = world.scene.createObject("Racer");
    runner->transform().setPosition(REFERENCE_POS);
    runner->transform().setRotation(engine::euler(0.0f, 90.0f, 0.0f));
    auto head = world.scene.createObject("Head", world.scene.createObject("Hips", runner));
    // Set after parenting and given in world space. The head is offset from the runner and turned
    // differently, so a first person camera that used the body instead would fail.
    head->transform().setPosition(REFERENCE_POS + glm::vec3(0.2f, 1.6f, 0.0f));
    head->transform().setRotation(engine::euler(10.0f, 80.0f, 5.0f));
    auto anim = runner->addComponent<PlayerAnimationV2>();
    anim->headT = head;
    // 32 is 2 to the 5th, so 32^0.4 is 2^2 = 4, an exact value to check against.
    anim->speedHoriz = 32.0f;

    controller->setCameraDistance(1.0f);
    controller->setCameraFocus(runner, CC::SIDE_RIGHT);
    // The animation is looked up when the focus is set, so updateTarget can rely on the cached
    // reference.
    EXPECT_TRUE(controller->referenceHasAnim);
    EXPECT_EQ(controller->referenceAnim, anim);
    ASSERT_TRUE(controller->updateTarget());
    // 32^0.4 = 4 units further along the runner's right (world -z).
    EXPECT_NEAR(controller->referenceSpeed, 4.0f, 1e-5f);
    expectNear(controller->targetPos, {12.5f, 3.34f, 20.0f - 3.1f - 4.0f});

    controller->setCameraFocus(runner, CC::FIRSTPERSON);
    ASSERT_TRUE(controller->updateTarget());
    expectNear(controller->targetPos, head->transform().position());
    EXPECT_LT(engine::angleBetween(controller->targetRot, head->transform().rotation()), 0.1f);

    // Back to a marker: no runner, speed 1.
    controller->setCameraFocus(reference, CC::SIDE_RIGHT);
    // Focusing on something else must clear the flag, or the old runner's speed would keep pushing
    // the camera outwards.
    EXPECT_FALSE(controller->referenceHasAnim);
    ASSERT_TRUE(controller->updateTarget());
    EXPECT_EQ(controller->referenceSpeed, 1.0f);
}

TEST_F(CameraFollowTest, PositionAndRotationEaseByTheModeSpeeds) {
    struct Case {
        int mode;
        float dt;
        float positionShare;  // of the way to the target covered in one frame
        float rotationShare;
    };
    // Each share is the mode's speed times the frame time, capped at 1. ISOMETRIC moves at 1000
    // and turns at 10: over 0.0005 s that is 0.5 of the way and 0.005 of the turn, while over 0.05
    // s the 50 is capped and the rig arrives.
    const Case cases[] = {
        {CC::ISOMETRIC, 0.0015f, 1.0f, 10.0f * 0.0015f},  // 1000 x dt > 1: there at once
        {CC::ISOMETRIC, 0.05f, 1.0f, 0.5f},
        {CC::ISOMETRIC, 0.0005f, 0.5f, 0.005f},
        {CC::STATIONARY_SLOW, 0.02f, 0.05f * 0.02f, 0.05f * 0.02f},
        {CC::STATIONARY, 0.1f, 0.7f, 0.02f},
        {CC::TV, 0.1f, 1.0f, 1.0f},  // 10 x 0.1: the slerp is clamped at the target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dt " << c.dt);
        placeRig({-30.0f, 7.0f, -40.0f});
        // Replaces the identity rotation set by placeRig, so that there is a large turn to measure
        // a share of.
        rig.rig->transform().setRotation(engine::euler(20.0f, -70.0f, 0.0f));
        controller->setCameraFocus(reference, c.mode);
        // Called by hand to read the start and target before the frame. The frame computes them
        // again from the same pose, so nothing may move the rig in between.
        ASSERT_TRUE(controller->updateTarget());
        // Copied, since the frame overwrites the controller's fields.
        const glm::vec3 from = controller->currentPos;
        const glm::vec3 target = controller->targetPos;
        const glm::quat fromRot = controller->currentRot;
        const glm::quat targetRot = controller->targetRot;

        world.runFrame(c.dt);

        EXPECT_FLOAT_EQ(controller->dTime, c.dt);
        expectNear(rig.rig->transform().position(), from + (target - from) * c.positionShare,
                   1e-3f);
        // The expected rotation is interpolated from the pose before the frame. Starting from the
        // rig's present rotation would apply the turn twice.
        const glm::quat expected = engine::slerp(fromRot, targetRot, c.rotationShare);
        EXPECT_LT(engine::angleBetween(rig.rig->transform().rotation(), expected), 0.01f);
    }
}

TEST_F(CameraFollowTest, WithoutAReferenceTheRigHoldsStill) {
    controller->setCameraFocus(reference, CC::TV);
    world.scene.destroy(reference);
    world.runFrame(0.02f);  // the destroy takes effect at the end of the frame
    // The controller's Ref turns false once its object is destroyed, so a focus held across frames
    // has to be tested before use.
    EXPECT_FALSE(controller->referenceObject);
    // Moved after the reference is gone, to a place unrelated to the last target. Any leftover
    // easing towards that target would show as a shift.
    placeRig({1.0f, 2.0f, 3.0f});
    world.runFrames(2, 0.02f);
    expectNear(rig.rig->transform().position(), {1.0f, 2.0f, 3.0f});

    // An empty reference is a legal argument: setting it must not crash, and the rig again stays
    // put.
    controller->setCameraFocus(engine::Ref<engine::GameObject>(), CC::TV);
    world.runFrame(0.02f);
    expectNear(rig.rig->transform().position(), {1.0f, 2.0f, 3.0f});
}

TEST_F(CameraFollowTest, ReferenceSpeedGrowsWithTheRunnersSpeedAboveOne) {
    struct Case {
        float speedHoriz, expected;
    };
    // Speeds of 1 and below give 1. The floor matters for negative speeds as well, since a
    // negative number raised to 0.4 is NaN and would spread into the target position.
    const Case cases[] = {{32.0f, 4.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}, {-3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speedHoriz);
        EXPECT_NEAR(CC::referenceSpeedFor(c.speedHoriz), c.expected, 1e-5f);
    }
}

TEST_F(CameraFollowTest, TheBuilderWiresTheRigAndStartsAtTheHundredMetreStart) {
    EXPECT_EQ(controller->t, rig.rig);
    EXPECT_EQ(controller->camera, rig.camera);
    EXPECT_EQ(controller->animator, rig.animator);
    // The camera is a child of the rig, so the shake can move it locally while the controller
    // moves the rig.
    EXPECT_EQ(rig.camera->parent(), rig.rig);
    const auto marker = world.scene.find("100m Start");
    // 5 behind and 0.5 above the marker, the same offset that the STATIONARY mode uses.
    expectNear(rig.rig->transform().position(),
               marker->transform().position() + glm::vec3(0.0f, 0.5f, -5.0f));
    ASSERT_TRUE(rig.bigScreenController);
    EXPECT_EQ(rig.bigScreenController->raceManager, raceManager);
    // The big-screen camera draws into a texture instead of the window, and the rig hands out that
    // same texture.
    EXPECT_EQ(rig.bigScreenCamera->getComponent<engine::Camera>()->targetTexture,
              rig.bigScreenTarget);
}

TEST_F(CameraFollowTest, InitMagnifiesTheProjectionHorizontally) {
    controller->init(0.5f, CC::SIDE_RIGHT, CC::TV);
    engine::Camera& camera = *rig.raceCamera;
    // fov 100 is the horizontal angle at the camera's aspect: 67.7 degrees upright at 16:9.
    EXPECT_NEAR(camera.fieldOfView, 67.67f, 0.01f);
    ASSERT_TRUE(camera.hasProjectionOverride());
    const glm::mat4 standard = camera.perspectiveFor(camera.aspect);
    const glm::mat4 used = camera.projectionMatrix();
    // The first column's x entry scales the picture horizontally. Just this entry is stretched by
    // 1.5; the vertical and depth entries match the plain projection.
    EXPECT_FLOAT_EQ(used[0][0], 1.5f * standard[0][0]);
    EXPECT_FLOAT_EQ(used[1][1], standard[1][1]);
    EXPECT_FLOAT_EQ(used[2][2], standard[2][2]);

    // Kept through the frames, also after the app changes the aspect.
    camera.aspect = 4.0f / 3.0f;
    // The override is a fixed matrix for one aspect, so it has to be rebuilt in the frame after
    // the aspect changes.
    world.runFrame(0.02f);
    EXPECT_FLOAT_EQ(camera.projectionMatrix()[0][0],
                    1.5f * camera.perspectiveFor(4.0f / 3.0f)[0][0]);
}

TEST_F(CameraFollowTest, ShakingModesWobbleTheCameraUnderTheRig) {
    controller->setCameraFocus(reference, CC::TV);
    // The focus call hands shake and fov to the animator at once, before any frame has run.
    EXPECT_TRUE(rig.animator->shake);
    EXPECT_EQ(rig.animator->fov, 100);
    float largest = 0.0f;
    // 120 frames of 0.02 s cover 2.4 s of wobble, long enough to look for a peak as well as the
    // bound.
    for (int frame = 0; frame < 120; ++frame) {
        world.runFrame(0.02f);
        const glm::vec3 local = rig.camera->transform().localPosition;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(std::abs(local[axis]), CameraRigAnimator::SHAKE_AMPLITUDE + 1e-6f);
            largest = std::max(largest, std::abs(local[axis]));
        }
    }
    // Guards against a wobble that stays within the limit because it barely moves: on some axis it
    // must exceed half the amplitude.
    EXPECT_GT(largest, 0.5f * CameraRigAnimator::SHAKE_AMPLITUDE);
    // The same game time gives the same wobble.
    EXPECT_EQ(CameraRigAnimator::shakeOffset(1.25f), CameraRigAnimator::shakeOffset(1.25f));

    // A steady mode: the wobble fades out and the camera rests at the rig.
    controller->setCameraFocus(reference, CC::SIDE_RIGHT);
    EXPECT_FALSE(rig.animator->shake);
    // 0.4 s must be enough for the weight to reach exactly 0. A fade that merely approached 0
    // would fail the exact comparisons below.
    world.runFrames(20, 0.02f);
    EXPECT_EQ(rig.animator->shakeWeight, 0.0f);
    EXPECT_EQ(rig.camera->transform().localPosition, glm::vec3(0.0f));
}

TEST_F(CameraFollowTest, TheBigScreenTurnsTowardsThePlayerUntilTheRaceIsOver) {
    auto player = world.scene.createObject("Player Racer");
    struct Case {
        int status;
        bool withPlayer;
        bool turns;
    };
    // The screen turns in the MARKS and GO states and rests once the race is finished or inactive.
    // The last row shows that the state is not enough: without a player there is nothing to turn
    // to.
    const Case cases[] = {
        {RaceManager::STATUS_MARKS, true, true},     {RaceManager::STATUS_GO, true, true},
        {RaceManager::STATUS_FINISHED, true, false}, {RaceManager::STATUS_INACTIVE, true, false},
        {RaceManager::STATUS_GO, false, false},
    };
    engine::Transform& screen = rig.bigScreenCamera->transform();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << " player " << c.withPlayer);
        // Position and rotation are put back for each case, because the previous one may have
        // turned the screen.
        screen.setPosition({50.0f, 10.0f, 0.0f});
        screen.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        player->transform().setPosition({30.0f, 0.0f, 40.0f});
        raceManager->raceStatus = c.status;
        raceManager->player = c.withPlayer ? player : engine::Ref<engine::GameObject>();
        // The player's position minus the screen's: (30 - 50, 0 - 10, 40 - 0).
        const glm::quat towards = engine::lookRotation(glm::vec3(-20.0f, -10.0f, 40.0f));

        world.runFrame(0.01f);  // 16 x 0.01 of the turn
        const glm::quat expected =
            c.turns ? engine::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), towards, 0.16f)
                    : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_LT(engine::angleBetween(screen.rotation(), expected), 0.01f);
        if (c.turns) {
            // 16 x 0.1 is 1.6, which is capped at 1. Without the cap the screen would swing past
            // the player.
            world.runFrame(0.1f);  // 1.6 of the turn, clamped: looking at the player
            EXPECT_LT(engine::angleBetween(screen.rotation(), towards), 0.01f);
        }
    }
}

}  // namespace
}  // namespace game
