#include "engine/core/data_paths.h"

#include <system_error>

namespace engine {

std::filesystem::path gameDataDir(const std::filesystem::path& exe) {
    return exe.parent_path().parent_path() / "share" / "sprint";
}

std::filesystem::path gameDataDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without /proc the working folder stands in for the executable's.
    return gameDataDir(ec ? std::filesystem::current_path() / "sprint" : exe);
}

}  // namespace engine
