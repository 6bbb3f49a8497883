#include "game/racer/run_frames.h"

#include <charconv>

#include <fmt/core.h>

namespace game {
namespace {

/// A frame is at most the frame loop's cap of ten physics steps of 10 ms.
constexpr std::int64_t STEP_NS = 10'000'000;
constexpr std::int64_t MAX_FRAME_NS = 10 * STEP_NS;

bool readWhole(std::string_view text, std::int64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string RunFrames::encode() const {
    std::string out = fmt::format("{};{};", startAccumulatorNs, startFrameNs);
    for (std::size_t i = 0; i < frameNs.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += fmt::format("{}", frameNs[i]);
    }
    return out;
}

RecordResult<RunFrames> RunFrames::decode(std::string_view text) {
    const std::size_t first = text.find(';');
    const std::size_t second = first == std::string_view::npos ? first : text.find(';', first + 1);
    if (second == std::string_view::npos) {
        return RecordError{"the run's frames need \"accumulator;start frame;frames\""};
    }
    RunFrames f;
    if (!readWhole(text.substr(0, first), f.startAccumulatorNs) || f.startAccumulatorNs < 0 ||
        f.startAccumulatorNs >= STEP_NS) {
        return RecordError{"the run's start accumulator is not 0 to one step of nanoseconds"};
    }
    if (!readWhole(text.substr(first + 1, second - first - 1), f.startFrameNs) ||
        f.startFrameNs < -1 || f.startFrameNs > MAX_FRAME_NS) {
        return RecordError{"the run's start frame is not -1 or a frame's nanoseconds"};
    }
    std::string_view rest = text.substr(second + 1);
    while (!rest.empty()) {
        if (f.frameNs.size() >= MAX_FRAMES) {
            return RecordError{fmt::format("the run holds more than {} frames", MAX_FRAMES)};
        }
        const std::size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        std::int64_t ns = 0;
        if (!readWhole(piece, ns) || ns < 0 || ns > MAX_FRAME_NS) {
            return RecordError{fmt::format("frame {} of the run, \"{}\", is not 0 to {} ns",
                                           f.frameNs.size(), piece, MAX_FRAME_NS)};
        }
        f.frameNs.push_back(ns);
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
        if (rest.empty()) {
            return RecordError{"the run's frames end in a \",\""};
        }
    }
    return f;
}

}  // namespace game
