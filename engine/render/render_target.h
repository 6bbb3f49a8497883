#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

/// An off-screen image a Camera can draw into (Camera::targetTexture) and a Material can
/// show (Material::renderTexture): the stadium's big screen, a delayed view. Pure data: the
/// renderer makes and keeps the GPU side; a headless run never does.
class RenderTarget {
  public:
    /// Pixels; sizes below 1 become 1. depthBits 0, 16 or 24.
    RenderTarget(int width, int height, int depthBits = 24);

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    /// A new size: the GPU image is made again at the next frame (its contents are lost).
    void resize(int width, int height);

    /// Asks for this image to be copied into `destination` (scaled if sizes differ), as a
    /// delayed view keeps past frames. The renderer does the copies at the start of its next
    /// frame, before any camera draws, so a copy asked for at the end of a frame holds that
    /// frame's picture. It finds this target through the cameras drawing into it and the
    /// materials showing it; a target neither uses is never copied. Null is ignored; a
    /// destination asked for again before the copies are done is copied once, in its last place.
    void copyTo(std::shared_ptr<RenderTarget> destination);
    /// The copies still to be done, oldest first (the renderer takes them).
    std::vector<std::weak_ptr<RenderTarget>> takePendingCopies() {
        return std::move(pendingCopies_);
    }

    /// Counts size changes, so the renderer knows to remake the GPU image.
    std::uint64_t version() const { return version_; }

  private:
    int width_;
    int height_;
    int depthBits_;
    std::uint64_t version_ = 0;
    std::vector<std::weak_ptr<RenderTarget>> pendingCopies_;
};

}  // namespace engine
