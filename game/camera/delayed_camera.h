#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace engine {
class Camera;
class Material;
class RenderTarget;
}  // namespace engine

namespace game {

/// Shows what a camera saw `delay` seconds ago. The camera draws into `renderTexture` every
/// frame; at the end of each frame that picture is copied (on the graphics device) into a
/// frame of the ring, stamped with the real time, and `display` shows the newest frame that is
/// at least `delay` old (the oldest one while the ring is still younger than the delay).
///
/// The ring's frames are of renderTexture's size, not the window's, and it holds only the
/// frames the delay spans: frames older than the one shown are reused at once, and it never
/// holds more than the delay needs at `maxFrameRate` (capacity()). Faster than that, the
/// oldest frame is overwritten before it is shown and the delay seen shrinks.
class DelayedCamera : public engine::Cloneable<DelayedCamera> {
  public:
    struct Frame {
        std::shared_ptr<engine::RenderTarget> texture;
        float recordedTime = 0.0f;  ///< real seconds since start-up
    };

    engine::Ref<engine::Camera> renderCamera;
    /// Seconds; negative values count as 0.
    float delay = 0.5f;
    /// The fastest frame rate the ring is sized for.
    int maxFrameRate = 240;
    /// The camera's live picture (scene data: its size is the ring frames' size).
    std::shared_ptr<engine::RenderTarget> renderTexture;
    /// The material the delayed picture is shown on.
    std::shared_ptr<engine::Material> display;

    /// Points the camera at renderTexture and starts the capture routine.
    void start() override;
    void remapRefs(const engine::RefRemap& remap) override;

    /// The most frames the ring holds: the delay at maxFrameRate, and the frame shown.
    std::size_t capacity() const;
    /// Frames made so far (the ones held and the ones kept for reuse).
    std::size_t framesMade() const { return frames_.size() + spare_.size(); }
    /// The picture memory of those frames, in bytes (four bytes a pixel).
    std::size_t bytesHeld() const;
    /// The frame shown now, null before the first capture.
    const Frame* shownFrame() const { return frames_.empty() ? nullptr : &frames_.front(); }
    /// Frames captured since the start.
    long capturedFrames() const { return captured_; }

    /// One end-of-frame step at real time `now`: keeps the picture of this frame and moves
    /// the display to the frame due. The capture routine calls it each frame.
    void captureAt(float now);

  private:
    engine::Routine capture();
    std::shared_ptr<engine::RenderTarget> freeTexture();

    std::deque<Frame> frames_;  // oldest (shown) first
    std::vector<std::shared_ptr<engine::RenderTarget>> spare_;
    long captured_ = 0;
};

}  // namespace game
