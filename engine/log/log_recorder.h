#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { info, warn, error };

/// One line as the game wrote it, without time stamp or level prefix.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// Keeps every line written to the logs it is attached to, so headless tests can assert on
/// them. Thread-safe.
class LogRecorder {
  public:
    std::vector<LogLine> lines() const;
    /// True when some line contains text (at any level).
    bool contains(std::string_view text) const;
    /// True when some line of that level contains text.
    bool contains(LogLevel level, std::string_view text) const;
    void clear();
    /// Keeps one line; the log's sink calls it.
    void record(LogLevel level, std::string text);

  private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
