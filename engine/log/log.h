#pragma once

#include <fmt/core.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log/log_recorder.h"

namespace spdlog {
class logger;
}

namespace engine {

/// The diagnostic log: UTF-8 text lines with a level, to stderr, to a file and to recorders.
/// A service: the app makes one and hands it out through engine::Services; nothing global.
/// Safe to write from several threads.
class Log {
  public:
    /// A log with no output yet; add outputs below (a headless test adds only a recorder).
    Log();
    /// The game's log: `dataDir / "log.txt"` gets every line (the previous run's file is kept
    /// as "log.1.txt"); stderr gets warnings and errors, or every line when `verbose`. If the
    /// file cannot be opened the log still goes to stderr, with a warning.
    static Log standard(const std::filesystem::path& dataDir, bool verbose = false);
    ~Log();
    Log(Log&&) noexcept;
    Log& operator=(Log&&) noexcept;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    /// Lines of `minimum` and above go to stderr from now on.
    void addStderr(LogLevel minimum = LogLevel::info);
    /// Lines are appended to file from now on, which is first moved aside to the same name with
    /// ".1" before the extension if it holds lines of an earlier run. Throws
    /// std::runtime_error if the file cannot be opened.
    void addFile(const std::filesystem::path& file);
    /// A recorder that gets every line from now on.
    std::shared_ptr<LogRecorder> addRecorder();

    template <class... Args>
    void info(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    void warn(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::warn, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args>
    void error(fmt::format_string<Args...> format, Args&&... args) {
        write(LogLevel::error, fmt::format(format, std::forward<Args>(args)...));
    }

    /// Writes one line of text as it is (no formatting).
    void write(LogLevel level, std::string_view text);
    /// Pushes buffered lines to their files (errors flush at once anyway).
    void flush();

  private:
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace engine
