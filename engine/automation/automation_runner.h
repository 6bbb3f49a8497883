#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/automation/automation_host.h"
#include "engine/automation/automation_script.h"
#include "engine/automation/automation_source.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_scheduler.h"

namespace engine {

class Scene;
class Log;

/// Runs an automation script as a routine on the frame loop, one command after the other,
/// each waiting for the previous to complete. It drives the scene's Input service (keys and
/// legs, delivered at the start of the next frame), the UI controls found by object name,
/// and asks `host` about screens and the race. The first failing command ends the run:
/// the message is logged, `failed()` turns true and `host.quit()` is called.
///
/// Input commands (key-down, key-up, hold, release) complete once the next frame has seen
/// them; click and type act at once; expect-* check at once.
/// Lifetime: scene, host and log must outlive the runner; the runner must not move once
/// started (the routine refers to it) and stops its routine when destroyed.
class AutomationRunner : public AutomationSource {
  public:
    /// A wait-until also fails after this many times its time-out in real time: slow motion
    /// (0.15) stays within it, a stopped clock does not.
    static constexpr float REAL_TIME_BOUND_FACTOR = 10.0f;

    /// `log` may be null: failures then go to stderr.
    AutomationRunner(AutomationScript script, Scene& scene, AutomationHost& host,
                     Log* log = nullptr);
    ~AutomationRunner() override;
    AutomationRunner(const AutomationRunner&) = delete;
    AutomationRunner& operator=(const AutomationRunner&) = delete;

    /// Starts the run on the scene's routine scheduler; its first command runs at once.
    /// A second call does nothing.
    void start();

    bool running() const override { return started_ && !finished_; }
    bool finished() const override { return finished_; }
    bool failed() const override { return failed_; }
    const std::string& failureMessage() const override { return failureMessage_; }
    /// The exit status the app should end with: 0, or 1 after a failure.
    int exitCode() const { return failed_ ? 1 : 0; }
    /// The script line of the command running now (0 before the start and after the end).
    int currentLine() const { return currentLine_; }

  private:
    Routine run();
    Routine execute(const ScriptCommand& cmd);
    Routine waitUntil(const ScriptCommand& cmd);

    /// Each returns an error text, or nullopt on success.
    std::optional<std::string> click(const ScriptCommand& cmd);
    std::optional<std::string> type(const ScriptCommand& cmd);
    std::optional<std::string> expectText(const ScriptCommand& cmd);
    std::optional<std::string> expectPref(const ScriptCommand& cmd) const;
    std::optional<std::string> sendInput(const ScriptCommand& cmd);

    /// The first active object named `name`; else an error that says whether an inactive one
    /// exists.
    Ref<GameObject> findActive(std::string_view name, std::string& error) const;
    void fail(const ScriptCommand& cmd, std::string_view why);
    void info(std::string_view line);

    AutomationScript script_;
    Scene& scene_;
    AutomationHost& host_;
    Log* log_;
    RoutineHandle routine_;
    int currentLine_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::string failureMessage_;
};

}  // namespace engine
