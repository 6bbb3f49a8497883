#pragma once

#include <filesystem>

namespace engine {

/// The folder of the game's read-only data (sounds and the like): `<exe>/../share/sprint`,
/// which is both the installed layout (bin/ beside share/) and the build tree's (build/bin
/// beside build/share). `exe` defaults to the running executable.
std::filesystem::path gameDataDir();
std::filesystem::path gameDataDir(const std::filesystem::path& exe);

}  // namespace engine
