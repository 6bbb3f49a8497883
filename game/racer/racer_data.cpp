/*
 * Joins a racer record and one event's run into a single text and splits it again, without parsing
 * either half.
 */
#include "game/racer/racer_data.h"

namespace game {

std::string RacerData::encode() const {
    std::string out;
    out.reserve(record.size() + 1 + paths.size());
    out += record;
    out += '&';
    out += paths;
    return out;
}

RecordResult<RacerData> RacerData::decode(std::string_view text) {
    const std::size_t at = text.rfind('&');
    if (at == std::string_view::npos) {
        return RecordError{"the racer data has no \"&\" between record and run"};
    }
    // For "a&b&1" the record is "a&b" and the paths are "1".
    return RacerData{std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

}  // namespace game
