#include "engine/render/render_target.h"

#include <algorithm>
#include <vector>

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
    if (!destination)
        return;
    // Without a renderer nothing takes the copies: the list keeps one entry per live
    // destination, as copying one twice from the same picture gives the same image.
    std::erase_if(pendingCopies_, [&destination](const std::weak_ptr<RenderTarget>& pending) {
        const std::shared_ptr<RenderTarget> p = pending.lock();
        return !p || p == destination;
    });
    pendingCopies_.push_back(destination);
}

}  // namespace engine
