#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/racer/record_result.h"

namespace game {

class PlayerAttributes;

/// The racer record: everything stored about a racer but its recorded run, as 64 fields joined
/// by ":" (0 id, 1 racerName, 2 finishTime, 3-6 personalBests, 7 resultString, 8-16 stats,
/// 17-23 mesh numbers, 24-30 material numbers, 31-37 colour lists, 38-55 proportions, 56 height,
/// 57 weight, 58 animatorNum, 59 leadLeg, 60-63 arm speeds). Floats are in the save format's
/// number text; a colour list is "r,g,b,". The values are held here, apart from any racer, so
/// a record is read completely before a racer is touched.
struct RacerRecord {
    static constexpr int FIELD_COUNT = 64;
    using Colour = std::array<float, 3>;

    std::string id;
    std::string racerName;
    float finishTime = -1;
    std::array<float, 4> personalBests{-1, -1, -1, -1};
    std::string resultString;
    // A record made here holds a racer of the default settings, so it reads back as one.
    /// POWER, TRANSITION_PIVOT_SPEED, QUICKNESS, KNEE_DOMINANCE, TURNOVER, FITNESS,
    /// LAUNCH_POWER, CURVE_POWER, CRUISE.
    std::array<float, 9> stats{2.8875f, 200, 1, 1, 1, 1, 1, 1, 1};
    /// Mesh numbers, material numbers and colours of dummy, top, bottoms, shoes, socks,
    /// headband, sleeve.
    std::array<int, 7> meshNumbers{};
    std::array<int, 7> materialNumbers{};
    std::array<Colour, 7> colours{};
    /// headX, headY, headZ, neckX .. neckZ, torsoX .. torsoZ, armX .. armZ, legX .. legZ,
    /// feetX .. feetZ.
    std::array<float, 18> proportions{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float height = 0;
    float weight = 0;
    int animatorNum = 0;
    int leadLeg = 0;
    /// armSpeedFlexL, armSpeedExtendL, armSpeedFlexR, armSpeedExtendR.
    std::array<float, 4> armSpeeds{1, 1, 1, 1};

    bool operator==(const RacerRecord&) const = default;

    /// The record of a racer, with `key` as field 0 (its id, or id + "_REPLAY").
    static RacerRecord fromAttributes(const PlayerAttributes& attributes, std::string key);
    /// Sets every field of the record on the racer (id included); colours become new copies,
    /// personalBests a new array.
    void applyTo(PlayerAttributes& attributes) const;

    /// The stored text; fails when a text field holds ":" (it would split the record).
    RecordResult<std::string> encode() const;
    /// Reads a stored text. Fails, saying which field and why, when it has fewer than 64
    /// fields, a number field or colour list does not parse, or a value is outside what the
    /// game can produce (RecordRanges); fields after the 64th are ignored.
    static RecordResult<RacerRecord> decode(std::string_view text);

    /// "r,g,b,": every value followed by ",".
    static std::string encodeColour(const Colour& colour);
    /// The first three pieces between "," as floats.
    static RecordResult<Colour> decodeColour(std::string_view text);

    /// The name of field `index` (0 to 63) as errors name it: "POWER", "topRGB"...
    static std::string_view fieldName(int index);
};

}  // namespace game
