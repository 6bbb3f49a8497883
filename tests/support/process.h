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
