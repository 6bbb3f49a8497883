#include "engine/time/frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer(int framesPerSecond) : last_(Clock::now()), due_(last_) {
    if (framesPerSecond > 0) {
        period_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
                  framesPerSecond;
    }
}

float FramePacer::frameTime() {
    const Clock::time_point now = Clock::now();
    const float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return dt;
}

void FramePacer::waitForNextFrame() {
    if (period_ == Clock::duration::zero()) {
        return;
    }
    due_ += period_;
    const Clock::time_point now = Clock::now();
    if (due_ <= now) {
        // Behind: no catching up with a burst of frames, the next one is due a period on.
        due_ = now;
        return;
    }
    std::this_thread::sleep_until(due_);
}

}  // namespace engine
