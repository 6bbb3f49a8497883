#include "game/racer/racer_data.h"

#include <cstring>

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
    // The last "&": the run after it is tens of kilobytes, so the search goes through
    // memrchr's vectorised scan rather than a byte loop.
    const void* found = text.empty() ? nullptr : memrchr(text.data(), '&', text.size());
    if (found == nullptr) {
        return RecordError{"the racer data has no \"&\" between record and run"};
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    return RacerData{std::string(text.substr(0, at)), std::string(text.substr(at + 1))};
}

}  // namespace game
