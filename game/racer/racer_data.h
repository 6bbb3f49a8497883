#pragma once

#include <string>
#include <string_view>

#include "game/racer/record_result.h"

namespace game {

/// Racer data, what a leaderboard entry carries and a downloaded ghost is rebuilt from: the
/// racer record, "&", the paths-for-event record of one event.
struct RacerData {
    std::string record;
    std::string paths;

    /// record + "&" + paths.
    std::string encode() const;
    /// Splits at the last "&" (the paths-for-event record holds only numbers, so an "&" that
    /// slipped into a text field of the record cannot move the split); fails without one.
    static RecordResult<RacerData> decode(std::string_view text);
};

}  // namespace game
