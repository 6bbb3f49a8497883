/*
 * Turns a run's frame record into one line of text and back. Encoding writes four head numbers,
 * each closed by ";", then the frames joined by ",", and checks nothing. Decoding takes that
 * layout apart from the left and range-checks each number after parsing it. The first bad piece
 * ends the read with a reason, so no partly filled run gets out.
 */
#include "game/racer/run_frames.h"

#include <array>
#include <charconv>

#include <fmt/core.h>

namespace game {
namespace {

/// A frame is at most the frame loop's cap of ten physics steps of 10 ms.
constexpr std::int64_t STEP_NS = 10'000'000;
constexpr std::int64_t MAX_FRAME_NS = 10 * STEP_NS;
/// A start longer than the longest race (90 s of steps) is no start.
constexpr std::int64_t MAX_START_TICKS = 9000;

// Takes the whole text or nothing: "12x", " 12", "+12" and "" fail, as does a number too big for
// 64 bits. A leading "-" does parse, so callers test the lower bound themselves.
bool readWhole(std::string_view text, std::int64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string RunFrames::encode() const {
    std::string out =
        fmt::format("{};{};{};{};", marksTicks, setTicks, startAccumulatorNs, startFrameNs);
    for (std::size_t i = 0; i < frameNs.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += fmt::format("{}", frameNs[i]);
    }
    return out;
}

RecordResult<RunFrames> RunFrames::decode(std::string_view text) {
    std::array<std::string_view, 4> head;
    // Each pass cuts one piece off the front, so after four passes text holds just the frame list.
    for (std::string_view& piece : head) {
        const std::size_t end = text.find(';');
        if (end == std::string_view::npos) {
            return RecordError{
                "the run's frames need \"marks;set;accumulator;start frame;frames\""};
        }
        piece = text.substr(0, end);
        text.remove_prefix(end + 1);
    }
    RunFrames f;
    std::int64_t marks = 0, set = 0;
    if (!readWhole(head[0], marks) || !readWhole(head[1], set) || marks < 0 || set < 0 ||
        marks > MAX_START_TICKS || set > MAX_START_TICKS) {
        return RecordError{"the run's marks and set are not counts of physics steps"};
    }
    // Both counts are at most 9000 by now, so narrowing them to int loses nothing.
    f.marksTicks = static_cast<int>(marks);
    f.setTicks = static_cast<int>(set);
    if (!readWhole(head[2], f.startAccumulatorNs) || f.startAccumulatorNs < 0 ||
        f.startAccumulatorNs >= STEP_NS) {
        return RecordError{"the run's start accumulator is not 0 to one step of nanoseconds"};
    }
    if (!readWhole(head[3], f.startFrameNs) || f.startFrameNs < -1 ||
        f.startFrameNs > MAX_FRAME_NS) {
        return RecordError{"the run's start frame is not -1 or a frame's nanoseconds"};
    }
    std::string_view rest = text;
    // An empty list is valid: "0;0;0;-1;", the text of a default run, reads back with no frames.
    while (!rest.empty()) {
        if (f.frameNs.size() >= MAX_FRAMES) {
            return RecordError{fmt::format("the run holds more than {} frames", MAX_FRAMES)};
        }
        const std::size_t comma = rest.find(',');
        // For the last frame comma is npos, which substr cuts down to the end of the text.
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
        // Without this test "5,6," would end the loop normally and pass as two frames.
        if (rest.empty()) {
            return RecordError{"the run's frames end in a \",\""};
        }
    }
    return f;
}

}  // namespace game
