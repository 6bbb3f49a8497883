#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

/// What an automation script asks of the game and the app. The game implements it; the
/// engine knows no screen or race.
class AutomationHost {
  public:
    virtual ~AutomationHost() = default;
    /// The name of the screen shown now ("Setup Screen"), "" while none is.
    virtual std::string currentScreen() = 0;
    /// The race manager's status now.
    virtual int raceStatus() = 0;
    /// Saves the next rendered frame as a PNG; false when there is no renderer (headless).
    virtual bool screenshot(const std::filesystem::path& file) = 0;
    /// Draws the frame as it is now and hands over its pixels (RGBA, rows from the top) and
    /// size; false when there is no renderer (headless).
    virtual bool picture(std::vector<std::uint8_t>& topDownRgba, int& width, int& height) {
        (void)topDownRgba;
        (void)width;
        (void)height;
        return false;
    }
    /// Ends the run after this frame.
    virtual void quit() = 0;
};

}  // namespace engine
