#pragma once

#include <filesystem>
#include <stdexcept>

namespace engine {

/// A data directory that cannot be made or written; what() names the path and the reason.
class DataDirError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Where the game keeps its files unless told otherwise: $XDG_DATA_HOME/sprint when that is an
/// absolute path, else ~/.local/share/sprint (home from $HOME, else the password database).
std::filesystem::path defaultDataDir();

/// Makes the directory (and its parents) if missing and checks that a file can be created in
/// it. Throws DataDirError with a message fit for the user otherwise.
void ensureDataDir(const std::filesystem::path& dir);

}  // namespace engine
