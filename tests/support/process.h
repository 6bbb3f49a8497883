#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

/// What a finished program left behind.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuoted(const std::string& arg) {
    std::string result = "'";
    for (char c : arg)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

inline std::string readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs one of the built executables (SPRINT_BIN_DIR) with `args`, capturing its output in
/// files under `scratch`; `environment` is added to the program's environment.
/// For a child that draws with the system's GL (a window, or SDL's offscreen driver): the GL
/// driver, SDL's video and D-Bus leave memory behind at exit, which the leak check of a
/// sanitized build would count against the game.
inline const std::pair<std::string, std::string> SYSTEM_GL_LEAKS_ALLOWED{"ASAN_OPTIONS",
                                                                         "detect_leaks=0"};

inline ProcessResult runTool(
    const std::string& tool, const std::vector<std::string>& args,
    const std::filesystem::path& scratch,
    const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    std::string command;
    for (const auto& [name, value] : environment)
        command += name + "=" + shellQuoted(value) + " ";
    command += shellQuoted((std::filesystem::path(SPRINT_BIN_DIR) / tool).string());
    for (const auto& arg : args)
        command += " " + shellQuoted(arg);
    const auto out = scratch / (tool + ".out");
    const auto err = scratch / (tool + ".err");
    command += " </dev/null >" + shellQuoted(out.string()) + " 2>" + shellQuoted(err.string());
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readWholeFile(out), readWholeFile(err)};
}

}  // namespace test_support
