#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/automation/automation_host.h"
#include "engine/automation/automation_script.h"
#include "engine/automation/automation_source.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/input/input_injector.h"
#include "engine/routine/routine.h"
#include "engine/routine/routine_scheduler.h"

namespace engine {

class Scene;
class Log;

/// Runs an automation script as a routine on the frame loop, one command after the other,
/// each waiting for the previous to complete. It acts only as a person could: every key,
/// click, typed text and gamepad control goes into SDL's event queue and reaches the game at
/// the next frame like a real device's; it finds controls by object name to aim the pointer
/// at their centre, and asks `host` about screens and the race. The first failing command
/// ends the run: the message is logged, `failed()` turns true and `host.quit()` is called.
///
/// Input commands complete once the game has seen them: keys, legs, pointer and pad after
/// the next frame; click once the release was handled; type once the edit ended. expect-*
/// check at once.
/// Lifetime: scene, host and log must outlive the runner; the runner must not move once
/// started (the routine refers to it) and stops its routine when destroyed.
class AutomationRunner : public AutomationSource {
  public:
    /// A wait-until also fails after this many times its time-out in real time: slow motion
    /// (0.15) stays within it, a stopped clock does not.
    static constexpr float REAL_TIME_BOUND_FACTOR = 10.0f;
    /// The gamepad the `pad` commands plug in and work.
    static constexpr const char* SCRIPT_PAD = "script gamepad";
    /// Frames a plugged-in gamepad needs before its controls reach the game: one for SDL to
    /// announce it, one for the game to open it.
    static constexpr int PAD_CONNECT_FRAMES = 2;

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
    Routine click(const ScriptCommand& cmd);
    Routine type(const ScriptCommand& cmd);
    Routine pad(const ScriptCommand& cmd);
    /// Window pixels (origin top left) of the centre of the active, interactable control
    /// `name`, or an error.
    std::optional<std::string> aimAt(std::string_view name, glm::vec2& pixel) const;
    /// Logs where the control is, for a driver outside the game (xdotool).
    void locate(const ScriptCommand& cmd);
    std::optional<std::string> expectText(const ScriptCommand& cmd);
    std::optional<std::string> expectPref(const ScriptCommand& cmd) const;
    /// What a person needs to see a control: active, not fully transparent, wholly inside
    /// the window and on top at its centre and near its corners.
    std::optional<std::string> expectVisible(const ScriptCommand& cmd) const;
    /// Every text a person sees (of the named object, or on the whole screen) reads at the
    /// body-text contrast or better, measured on the drawn frame; skipped without a renderer.
    std::optional<std::string> expectReadable(const ScriptCommand& cmd);
    /// What lies on top of `object` at `point` (window pixels), or null when nothing does.
    Ref<GameObject> coveringAt(const GameObject& object, glm::vec2 point) const;
    std::optional<std::string> sendInput(const ScriptCommand& cmd);
    /// Presses and releases a keyboard key, then waits for the frame that sees the press.
    Routine tapKey(const ScriptCommand& cmd, int code);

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
    InputInjector injector_;
    glm::vec2 pointerDownAt_{0.0f};
    int currentLine_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::string failureMessage_;
};

}  // namespace engine
