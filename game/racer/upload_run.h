#pragma once

#include <string>
#include <string_view>

namespace game {

/// What the leaderboard service needs besides an upload package to race the run again: the
/// lane it was run in and its frames (RunFrames' text). Kept beside an unsent package.
struct UploadRun {
    /// 1 to 8; 0: not known (a package kept before runs carried it).
    int lane = 0;
    std::string frames;

    bool operator==(const UploadRun&) const = default;

    /// "lane@frames".
    std::string encode() const;
    /// Reads encode()'s text; anything else reads as a run not known.
    static UploadRun decode(std::string_view text);
};

}  // namespace game
