/*
 * Stores log lines in memory in the order they arrive and answers searches over them. One mutex
 * guards the list; it is not recursive, so a method holding it must not call another.
 */
#include "engine/log/log_recorder.h"

#include <algorithm>

namespace engine {

// Returns a copy, which stays valid while other threads record or clear.
std::vector<LogLine> LogRecorder::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogRecorder::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [text](const LogLine& line) {
        return line.text.find(text) != std::string::npos;
    });
}

bool LogRecorder::contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [level, text](const LogLine& line) {
        return line.level == level && line.text.find(text) != std::string::npos;
    });
}

void LogRecorder::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void LogRecorder::record(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::move(text)});
}

}  // namespace engine
