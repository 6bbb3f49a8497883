#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/racer/record_result.h"

namespace game {

/// The frames a player's run went through, from the gun to the frame of the finish. Routines
/// resume once a frame (a touchdown's push is applied over frames) and the race clock adds up
/// frames, so a run is raced again exactly only in its own frames; the recorded run itself
/// holds physics ticks alone.
struct RunFrames {
    /// Most frames kept (a 90 s race at 1000 frames per second).
    static constexpr std::size_t MAX_FRAMES = 90'000;

    /// Physics steps the player spent on the marks and in the set position before the gun
    /// (the start's commands follow the frames too).
    int marksTicks = 0;
    int setTicks = 0;
    /// Game nanoseconds owed to the physics steps when the gun went (under one step).
    std::int64_t startAccumulatorNs = 0;
    /// The frame the gun went in, when the race clock counted it (-1: it did not).
    std::int64_t startFrameNs = -1;
    /// Each later frame's game nanoseconds, through the frame the player finished in.
    std::vector<std::int64_t> frameNs;

    bool operator==(const RunFrames&) const = default;
    bool empty() const { return frameNs.empty(); }

    /// "marksTicks;setTicks;startAccumulatorNs;startFrameNs;f1,f2,...", the frames as
    /// decimal nanoseconds.
    std::string encode() const;
    /// Reads encode()'s text; fails on anything else, on a frame below 0 or above 0.1 s (the
    /// frame loop's cap), on an accumulator outside one step, on start steps beyond 90 s,
    /// and beyond MAX_FRAMES.
    static RecordResult<RunFrames> decode(std::string_view text);
};

}  // namespace game
