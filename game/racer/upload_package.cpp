/*
 * Joins the six values of a finished race into one text and splits them again. The format has no
 * escaping, so the position of a piece alone tells which field it is. Both directions return an
 * error with its reason instead of a partial result.
 */
#include "game/racer/upload_package.h"

#include <fmt/core.h>

#include "engine/text/number_text.h"
#include "engine/text/split.h"

namespace game {

RecordResult<std::string> UploadPackage::encode() const {
    // Each field is read back as the text between two "#", so none may hold one.
    if (racerName.find('#') != std::string::npos) {
        return RecordError{fmt::format("the racer name holds a \"#\": \"{}\"", racerName)};
    }
    if (racerData.find('#') != std::string::npos) {
        return RecordError{"the racer data holds a \"#\""};
    }
    std::string out = engine::formatInt(raceEvent);
    // The order here is the format: decode() reads these five at positions 1 to 5, behind the
    // event at 0.
    for (const std::string& field :
         {engine::formatFloat(personalBest), racerName, racerData,
          engine::formatInt(userTotalScore), engine::formatInt(racerScore)}) {
        out += '#';
        out += field;
    }
    return out;
}

RecordResult<UploadPackage> UploadPackage::decode(std::string_view text) {
    auto pieces = engine::split(text, '#');
    // Tested before anything is read, because the fixed indices below go up to 5.
    if (pieces.size() != FIELD_COUNT) {
        return RecordError{
            fmt::format("the upload package has {} fields, 6 needed", pieces.size())};
    }
    const auto event = engine::parseInt(pieces[0]);
    const auto best = engine::parseFloat(pieces[1]);
    const auto userTotal = engine::parseInt(pieces[4]);
    const auto racer = engine::parseInt(pieces[5]);
    if (!event || !best || !userTotal || !racer) {
        return RecordError{
            fmt::format("a number field of the upload package does not parse: "
                        "\"{}\", \"{}\", \"{}\", \"{}\"",
                        pieces[0], pieces[1], pieces[4], pieces[5])};
    }
    UploadPackage p;
    p.raceEvent = *event;
    p.personalBest = *best;
    // Both texts are taken as they stand, so racer data that is no valid record still decodes
    // here.
    p.racerName = std::move(pieces[2]);
    p.racerData = std::move(pieces[3]);
    p.userTotalScore = *userTotal;
    p.racerScore = *racer;
    return p;
}

}  // namespace game
