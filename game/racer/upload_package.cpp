/*
 * Joins one leaderboard entry into a "#" separated text and takes it apart again. The racer data
 * may itself hold "#", so decoding counts the scores from the end and gives whatever remains in
 * the middle to the racer data.
 */
#include "game/racer/upload_package.h"

#include <fmt/core.h>

#include "engine/text/number_text.h"
#include "engine/text/split.h"

namespace game {

RecordResult<std::string> UploadPackage::encode() const {
    // A "#" in the name would move the start of the racer data, which decode expects at piece 3.
    if (racerName.find('#') != std::string::npos) {
        return RecordError{fmt::format("the racer name holds a \"#\": \"{}\"", racerName)};
    }
    std::string out = engine::formatInt(raceEvent);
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
    if (pieces.size() < 6) {
        return RecordError{
            fmt::format("the upload package has {} fields, 6 needed", pieces.size())};
    }
    const auto event = engine::parseInt(pieces[0]);
    const auto best = engine::parseFloat(pieces[1]);
    const auto userTotal = engine::parseInt(pieces[pieces.size() - 2]);
    const auto racer = engine::parseInt(pieces[pieces.size() - 1]);
    if (!event || !best || !userTotal || !racer) {
        return RecordError{fmt::format(
            "a number field of the upload package does not parse: "
            "\"{}\", \"{}\", \"{}\", \"{}\"",
            pieces[0], pieces[1], pieces[pieces.size() - 2], pieces[pieces.size() - 1])};
    }
    UploadPackage p;
    p.raceEvent = *event;
    p.personalBest = *best;
    p.racerName = std::move(pieces[2]);
    // "2#9.5#Ann#a#b#-1#-1" splits into seven pieces; pieces 3 and 4 are rejoined as "a#b". With
    // exactly six pieces the middle is piece 3 alone.
    const std::vector<std::string> middle(pieces.begin() + 3, pieces.end() - 2);
    p.racerData = engine::join(middle, "#");
    p.userTotalScore = *userTotal;
    p.racerScore = *racer;
    return p;
}

}  // namespace game
