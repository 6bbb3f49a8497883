/*
 * Sends each line through one spdlog logger to the sinks attached to it, where a sink may apply a
 * stricter minimum level of its own. LogLevel is translated to spdlog's levels on the way in and
 * back again for recorders. Attach outputs before other threads start writing, because the
 * logger's list of sinks is not locked.
 */
#include "engine/log/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <stdexcept>

namespace engine {
namespace {

constexpr const char* LINE_PATTERN = "%Y-%m-%d %H:%M:%S.%e [%l] %v";
// One run's log stays small; a runaway loop cannot fill the disk.
constexpr std::size_t MAX_FILE_BYTES = 8 * 1024 * 1024;

spdlog::level::level_enum toSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::info:
            return spdlog::level::info;
        case LogLevel::warn:
            return spdlog::level::warn;
        case LogLevel::error:
            return spdlog::level::err;
    }
    // Reached only by a value outside the enum; as an error it passes every threshold addStderr
    // can set.
    return spdlog::level::err;
}

// spdlog has more levels than LogLevel: critical folds into error, trace and debug into info.
LogLevel fromSpdlog(spdlog::level::level_enum level) {
    if (level >= spdlog::level::err) {
        return LogLevel::error;
    }
    return level == spdlog::level::warn ? LogLevel::warn : LogLevel::info;
}

class RecorderSink final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit RecorderSink(std::shared_ptr<LogRecorder> recorder) : recorder_(std::move(recorder)) {}

  protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        // The payload is a view with no terminating zero, valid only during this call, so it is
        // copied by its length.
        recorder_->record(fromSpdlog(message.level),
                          std::string(message.payload.data(), message.payload.size()));
    }
    void flush_() override {}

  private:
    // Shared with the caller of addRecorder, so either the log or the caller may go first.
    std::shared_ptr<LogRecorder> recorder_;
};

}  // namespace

Log::Log() : logger_(std::make_shared<spdlog::logger>("sprint")) {
    logger_->set_level(spdlog::level::info);
    // Few lines a second: flushing each keeps the file complete when the game dies.
    logger_->flush_on(spdlog::level::info);
}

Log Log::standard(const std::filesystem::path& dataDir, bool verbose) {
    // stderr is attached before the file is tried, so the warning about a failed file has
    // somewhere to go.
    Log log;
    // The terminal is for what needs a look; the file keeps the whole story.
    log.addStderr(verbose ? LogLevel::info : LogLevel::warn);
    try {
        log.addFile(dataDir / "log.txt");
    } catch (const std::exception& e) {
        log.warn("cannot write the log file: {}", e.what());
    }
    return log;
}

Log::~Log() = default;
Log::Log(Log&&) noexcept = default;
Log& Log::operator=(Log&&) noexcept = default;

void Log::addStderr(LogLevel minimum) {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    sink->set_pattern(LINE_PATTERN);
    sink->set_level(toSpdlog(minimum));
    logger_->sinks().push_back(std::move(sink));
}

void Log::addFile(const std::filesystem::path& file) {
    std::shared_ptr<spdlog::sinks::sink> sink;
    try {
        // The last two arguments keep one older file and rotate a non-empty file on opening.
        // Reaching the 8 MiB limit rotates again during the run, so the two files together stay
        // near 16 MiB.
        sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), MAX_FILE_BYTES,
                                                                      1, true);
    } catch (const spdlog::spdlog_ex& e) {
        throw std::runtime_error(e.what());
    }
    sink->set_pattern(LINE_PATTERN);
    logger_->sinks().push_back(std::move(sink));
}

std::shared_ptr<LogRecorder> Log::addRecorder() {
    auto recorder = std::make_shared<LogRecorder>();
    logger_->sinks().push_back(std::make_shared<RecorderSink>(recorder));
    return recorder;
}

void Log::write(LogLevel level, std::string_view text) {
    // A moved-from log has a null logger, and writing to it does nothing.
    if (logger_) {
        logger_->log(toSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
    }
}

void Log::flush() {
    if (logger_) {
        logger_->flush();
    }
}

}  // namespace engine
