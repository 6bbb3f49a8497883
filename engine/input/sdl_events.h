#pragma once

#include <string>

union SDL_Event;

namespace engine {

class Input;
class Log;

/// SDL's event queue and its game controllers, open for as long as this lives (SDL counts
/// the openings, so sessions and the window may each hold one). It is the one way input
/// reaches the game: a person's keyboard, mouse, fingers and gamepads, and the events an
/// automation script pushes, all come out of the same queue. SDL also turns SIGINT and
/// SIGTERM into a quit event here.
class SdlEvents {
  public:
    /// Opens the events and game-controller subsystems; when they cannot open, the run goes
    /// on without input from SDL and `log` (may be null) says why.
    explicit SdlEvents(Log* log);
    ~SdlEvents();
    SdlEvents(const SdlEvents&) = delete;
    SdlEvents& operator=(const SdlEvents&) = delete;

    bool open() const { return open_; }

    /// Takes every queued event into `input`; true when one of them asked the game to quit
    /// (the window's close button, SIGINT, SIGTERM).
    bool pump(Input& input);

  private:
    bool open_ = false;
};

}  // namespace engine
