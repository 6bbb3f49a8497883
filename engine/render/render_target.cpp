/*
 * Keeps the size and queued copies of an off-screen image, holding destinations weakly so a queued
 * copy does not keep one alive.
 */
#include "engine/render/render_target.h"

#include <algorithm>

namespace engine {

RenderTarget::RenderTarget(int width, int height, int depthBits)
    : width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(depthBits) {}

void RenderTarget::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Compared after clamping, so resizing 1 x 1 to 0 x 0 leaves the version alone.
    if (width == width_ && height == height_)
        return;
    width_ = width;
    height_ = height;
    ++version_;
}

void RenderTarget::copyTo(std::shared_ptr<RenderTarget> destination) {
    if (destination)
        pendingCopies_.push_back(destination);
}

}  // namespace engine
