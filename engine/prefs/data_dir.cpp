/*
 * Works out the default per-user data directory and checks that a given directory can really be
 * used. defaultDataDir only computes a path and creates nothing, so ensureDataDir must run before
 * files are written there. ensureDataDir reports its failures through fail, as DataDirError.
 */
#include "engine/prefs/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

std::filesystem::path homeDir() {
    // An empty HOME counts as unset; accepting it would give the relative path
    // .local/share/sprint, which depends on the working directory.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

[[noreturn]] void fail(const std::filesystem::path& dir, const std::string& reason) {
    throw DataDirError("cannot use data directory " + dir.string() + ": " + reason);
}

}  // namespace

std::filesystem::path defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "sprint";
    }
    return homeDir() / ".local" / "share" / "sprint";
}

void ensureDataDir(const std::filesystem::path& dir) {
    if (dir.empty()) {
        fail(dir, "no path given");
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        fail(dir, error.message());
    }
    if (!std::filesystem::is_directory(dir, error)) {
        fail(dir, "not a directory");
    }
    // Permission bits do not tell the whole story (read-only mounts, root): try it.
    const std::filesystem::path probe = dir / (".write-test-" + std::to_string(getpid()));
    // The process id in the name keeps two running processes from sharing a probe file. Any errno
    // from open, such as a full disk, ends up in the message.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(dir, std::string("not writable (") + std::strerror(errno) + ")");
    }
    ::close(fd);
    ::unlink(probe.c_str());
}

}  // namespace engine
