#pragma once

#include <string>

namespace engine {

/// Something driving the game instead of a player (an automation script), as components see
/// it through Services::automation: whether it still runs and how it ended.
class AutomationSource {
  public:
    virtual ~AutomationSource() = default;
    /// True while commands remain to run.
    virtual bool running() const = 0;
    /// True once it has ended, by running out of commands, `quit` or a failure.
    virtual bool finished() const = 0;
    /// True when it ended with a failure; the run's exit status is then non-zero.
    virtual bool failed() const = 0;
    /// What failed, with the script line; "" unless failed().
    virtual const std::string& failureMessage() const = 0;
};

}  // namespace engine
