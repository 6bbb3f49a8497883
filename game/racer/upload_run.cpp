/*
 * Writes a run's lane and frames as one text and reads them back, giving lane 0 and empty frames
 * when the lane is missing or not 1 to 8.
 */
#include "game/racer/upload_run.h"

#include "engine/text/number_text.h"

namespace game {

std::string UploadRun::encode() const {
    return engine::formatInt(lane) + "@" + frames;
}

UploadRun UploadRun::decode(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) {
        return {};
    }
    const auto lane = engine::parseInt(text.substr(0, at));
    if (!lane || *lane < 1 || *lane > 8) {
        return {};
    }
    return {*lane, std::string(text.substr(at + 1))};
}

}  // namespace game
