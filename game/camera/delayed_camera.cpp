#include "game/camera/delayed_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_target.h"
#include "engine/time/time.h"

namespace game {

namespace {

/// Bytes of one RGBA pixel on the graphics device.
constexpr std::size_t BYTES_PER_PIXEL = 4;

}  // namespace

void DelayedCamera::start() {
    if (renderCamera && renderTexture)
        renderCamera->targetTexture = renderTexture;
    startRoutine("delayed camera", capture());
}

void DelayedCamera::remapRefs(const engine::RefRemap& remap) {
    remap.remap(renderCamera);
}

std::size_t DelayedCamera::capacity() const {
    const float spanned = std::max(0.0f, delay) * static_cast<float>(std::max(1, maxFrameRate));
    return static_cast<std::size_t>(std::ceil(spanned)) + 1;
}

std::size_t DelayedCamera::bytesHeld() const {
    if (!renderTexture)
        return 0;
    return framesMade() * static_cast<std::size_t>(renderTexture->width()) *
           static_cast<std::size_t>(renderTexture->height()) * BYTES_PER_PIXEL;
}

engine::Routine DelayedCamera::capture() {
    while (true) {
        co_await engine::endOfFrame();
        captureAt(time().realtime());
    }
}

std::shared_ptr<engine::RenderTarget> DelayedCamera::freeTexture() {
    if (!spare_.empty()) {
        auto t = std::move(spare_.back());
        spare_.pop_back();
        return t;
    }
    if (frames_.size() >= capacity()) {
        // Faster than the ring is sized for: the oldest frame goes before it was due.
        auto t = std::move(frames_.front().texture);
        frames_.pop_front();
        return t;
    }
    // Colour only: the copy takes the picture, not its depth.
    return std::make_shared<engine::RenderTarget>(renderTexture->width(), renderTexture->height(),
                                                  0);
}

void DelayedCamera::captureAt(float now) {
    if (!renderTexture)
        return;
    auto texture = freeTexture();
    if (texture->width() != renderTexture->width() || texture->height() != renderTexture->height())
        texture->resize(renderTexture->width(), renderTexture->height());
    renderTexture->copyTo(texture);
    frames_.push_back({std::move(texture), now});
    ++captured_;

    // The newest frame at least `delay` old is shown; the ones before it are done with.
    const float due = now - std::max(0.0f, delay);
    while (frames_.size() > 1 && frames_[1].recordedTime <= due) {
        spare_.push_back(std::move(frames_.front().texture));
        frames_.pop_front();
    }
    if (display)
        display->renderTexture = frames_.front().texture;
}

}  // namespace game
