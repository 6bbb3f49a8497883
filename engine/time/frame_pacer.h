#pragma once

#include <chrono>

namespace engine {

/// Paces a windowed game's frames: measures each frame's real time and, with a rate, sleeps
/// out what is left of the frame so the game draws no faster than the display shows. When
/// vsync already holds the swap, frames arrive on time and it sleeps nothing.
class FramePacer {
  public:
    /// Frames a second when the display does not say.
    static constexpr int DEFAULT_RATE = 60;

    /// `framesPerSecond` 0 paces nothing (measurements).
    explicit FramePacer(int framesPerSecond);

    /// Real seconds since the previous call (the first call: since construction).
    float frameTime();
    /// Sleeps until the next frame is due; a frame that ran late starts the next at once.
    void waitForNextFrame();

  private:
    using Clock = std::chrono::steady_clock;
    Clock::duration period_{};
    Clock::time_point last_;
    Clock::time_point due_;
};

}  // namespace engine
