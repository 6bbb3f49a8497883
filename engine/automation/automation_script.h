#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/automation/script_command.h"

namespace engine {

/// A script line that cannot be run; what() reads "script.txt:12: unknown command \"clik\"".
class ScriptError : public std::runtime_error {
  public:
    /// `origin` names the script (its file), `line` is 1-based, 0 for the file as a whole.
    ScriptError(std::string_view origin, int line, std::string_view message);
    /// 1-based line of the fault (0 when the file itself could not be read).
    int line() const { return line_; }

  private:
    int line_;
};

/// An automation script: one command a line, `#` starts a comment outside quotes, arguments
/// separated by blanks, "double quotes" around arguments with blanks (\" and \\ inside).
/// Lines between `repeat N` and `end` run N times (repeats nest). The whole text is checked
/// before anything runs.
class AutomationScript {
  public:
    /// Parses `text`; `origin` names it in error messages. Throws ScriptError at the first
    /// bad line (unknown command, missing, extra or malformed arguments, unclosed quote, a
    /// repeat without its end or an end without its repeat).
    static AutomationScript parse(std::string_view text, std::string_view origin = "script");
    /// Reads and parses a file. Throws ScriptError when it cannot be read or parsed.
    static AutomationScript load(const std::filesystem::path& file);

    const std::vector<ScriptCommand>& commands() const { return commands_; }

  private:
    std::vector<ScriptCommand> commands_;
};

}  // namespace engine
