#pragma once
// Checks of the command lines' numeric flags, shared by the game's executables. CLI11's own
// range checks let NaN through (every comparison with it is false) and its integer conversion
// saturates on overflow, so the text is checked here before CLI11 converts it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/core.h>
#include <CLI/CLI.hpp>

namespace app {

/// Exit status of a command line the program refuses.
inline constexpr int USAGE_ERROR = 2;

/// A decimal number in [min, max]; NaN, infinities and text around the number are refused.
inline CLI::Validator finiteIn(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            double value = 0;
            const char* end = text.data() + text.size();
            const auto [at, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc::result_out_of_range) {
                return fmt::format("{} is out of range: it must be from {} to {}", text, min, max);
            }
            if (error != std::errc{} || at != end) {
                return fmt::format("{} is not a number", text);
            }
            if (!std::isfinite(value) || value < min || value > max) {
                return fmt::format("{} is out of range: it must be from {} to {}", text, min, max);
            }
            return {};
        },
        fmt::format("NUMBER in [{} - {}]", min, max));
}

/// A whole decimal number in [min, max]; overflow, fractions and text around it are refused.
inline CLI::Validator integerIn(long long min, long long max) {
    return CLI::Validator(
        [min, max](std::string& text) -> std::string {
            long long value = 0;
            const char* end = text.data() + text.size();
            const auto [at, error] = std::from_chars(text.data(), end, value);
            if (error == std::errc::result_out_of_range ||
                (error == std::errc{} && at == end && (value < min || value > max))) {
                return fmt::format("{} is out of range: it must be from {} to {}", text, min, max);
            }
            if (error != std::errc{} || at != end) {
                return fmt::format("{} is not a whole number", text);
            }
            return {};
        },
        fmt::format("INT in [{} - {}]", min, max));
}

/// Parses the command line. Returns the exit status when the program should end now: 0 after
/// --help, USAGE_ERROR (the error and the usage printed) for a line it refuses.
inline std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv,
                                           const char* program) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "%s: %s\n%s", program, e.what(), app.help().c_str());
        return USAGE_ERROR;
    }
    return std::nullopt;
}

}  // namespace app
