/*
 * Collects frame times per label and condenses each list into one line of text. A new list
 * receives its first time at once in add, so summary has at least one value for the mean,
 * percentile and maximum.
 */
#include "engine/time/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

namespace engine {

void FrameStats::add(std::string_view label, float seconds) {
    if (label.empty() || !std::isfinite(seconds))
        return;
    auto found = frames_.find(label);
    if (found == frames_.end())
        found = frames_.emplace(std::string(label), std::vector<float>{}).first;
    found->second.push_back(seconds);
}

std::vector<std::string> FrameStats::summary() const {
    std::vector<std::string> lines;
    for (const auto& [label, times] : frames_) {
        std::vector<float> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const double mean =
            std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size());
        // Rank of 95% of the count, rounded up, then made zero-based: 20 frames give index 18, one
        // frame gives 0.
        const std::size_t p95 = (sorted.size() * 95 + 99) / 100 - 1;
        lines.push_back(
            fmt::format("{}: {} frames, mean {:.1f} ms, 95% within {:.1f} ms, "
                        "slowest {:.1f} ms",
                        label, sorted.size(), mean * 1e3, sorted[p95] * 1e3, sorted.back() * 1e3));
    }
    return lines;
}

}  // namespace engine
