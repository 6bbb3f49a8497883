/*
 * Steps a world by hand through fixed frame times and checks which kept picture a DelayedCamera
 * puts on its material, how many pictures it makes and what they weigh. The fixture puts the
 * camera and the delaying component on one object and gives them a live target to film into; the
 * tests then run frames and read the component back. Nothing draws here, so the timing and the
 * count of copies are tested, not the pixels. A frame must have run before shownFrame() can be
 * read, as shownDelay() does without a check.
 */
#include "game/camera/delayed_camera.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_target.h"

namespace game {
namespace {

constexpr int WIDTH = 512;
constexpr int HEIGHT = 288;

/// A camera filming into a small target, its pictures shown half a second late on a material.
class DelayedCameraTest : public ::testing::Test {
  protected:
    DelayedCameraTest() {
        auto cameraObject = world.scene.createObject("Camera");
        camera = cameraObject->addComponent<engine::Camera>();
        delayed = cameraObject->addComponent<DelayedCamera>();
        delayed->renderCamera = camera;
        delayed->renderTexture = live;
        delayed->display = display;
        // The capacity follows from these two values: 0.5 s x 60 frames a second, plus the one
        // shown, gives 31.
        delayed->delay = 0.5f;
        delayed->maxFrameRate = 60;
    }

    /// Seconds between the frame shown and the real time now.
    float shownDelay() const { return world.time.realtime() - delayed->shownFrame()->recordedTime; }

    engine::World world;
    std::shared_ptr<engine::RenderTarget> live =
        std::make_shared<engine::RenderTarget>(WIDTH, HEIGHT);
    std::shared_ptr<engine::Material> display = std::make_shared<engine::Material>();
    engine::Ref<engine::Camera> camera;
    engine::Ref<DelayedCamera> delayed;
};

TEST_F(DelayedCameraTest, ShowsTheOldestFrameUntilTheDelayPassesThenTheFrameDue) {
    world.runFrame(1.0f / 60.0f);
    EXPECT_EQ(camera->targetTexture, live) << "the camera films into the live picture";
    ASSERT_NE(delayed->shownFrame(), nullptr);
    const auto first = delayed->shownFrame()->texture;
    EXPECT_EQ(display->renderTexture, first);
    EXPECT_NE(first, live) << "a kept copy is shown, not the live picture";

    // After 21 frames the first picture is 20 / 60 = 0.33 s old, still short of the half second.
    world.runFrames(20, 1.0f / 60.0f);
    EXPECT_EQ(delayed->shownFrame()->texture, first) << "younger than the delay: the oldest";

    world.runFrames(100, 1.0f / 60.0f);
    // The frame due is the newest one that is old enough, so it is late by less than one frame
    // step more than the delay. The 1e-4 absorbs rounding in the summed clock.
    EXPECT_GE(shownDelay(), 0.5f - 1e-4f);
    EXPECT_LT(shownDelay(), 0.5f + 1.0f / 60.0f);
    EXPECT_EQ(display->renderTexture, delayed->shownFrame()->texture);
}

TEST_F(DelayedCameraTest, HoldsOnlyTheFramesTheDelaySpansAtTheTargetsSize) {
    // 0.5 s at 60 frames a second and the one shown; at most one more waits for reuse.
    EXPECT_EQ(delayed->capacity(), 31u);
    // The limits are 15 + 3 = 18 pictures at 30 frames a second and 30 + 3 = 33 at 60. The slower
    // rate goes first, so that pictures needed at 60 cannot count against the smaller limit.
    for (const float rate : {30.0f, 60.0f}) {
        world.runFrames(200, 1.0f / rate);
        EXPECT_LE(delayed->framesMade(), static_cast<std::size_t>(0.5f * rate) + 3) << rate;
    }
    // Four bytes a pixel make 512 x 288 x 4 = 589,824 bytes a picture, so even 33 of them stay
    // below 20 MiB.
    EXPECT_EQ(delayed->bytesHeld(),
              delayed->framesMade() * static_cast<std::size_t>(WIDTH * HEIGHT * 4));
    EXPECT_LT(delayed->bytesHeld(), 20u * 1024u * 1024u) << "not a gigabyte of window pictures";
}

TEST_F(DelayedCameraTest, FasterThanItsFrameRateTheRingOverwritesAndTheDelayShrinks) {
    world.runFrames(400, 1.0f / 240.0f);
    EXPECT_EQ(delayed->framesMade(), delayed->capacity());
    // 31 frames at 240 a second span an eighth of a second.
    EXPECT_NEAR(shownDelay(), 30.0f / 240.0f, 1e-3f);
}

TEST_F(DelayedCameraTest, WithoutARendererTheCopiesAskedForStayBounded) {
    // Nobody collects the copies during these ten seconds, so 600 captures must leave at most 31
    // requests waiting.
    world.runFrames(600, 1.0f / 60.0f);
    EXPECT_EQ(delayed->capturedFrames(), 600);
    EXPECT_LE(live->takePendingCopies().size(), delayed->capacity());
}

}  // namespace
}  // namespace game
