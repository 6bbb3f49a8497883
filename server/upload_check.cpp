/*
 * Turns the text of an upload package into a CheckedUpload, or into a refusal carrying a status
 * and a reason. The check decodes the package from the outside in: the package fields, the racer
 * data inside them, the racer record, then the recorded run, which readRun reduces to a Run. Only
 * text that reads completely reaches checkRun, which weighs the claimed time against the recorded
 * speeds. The first failure ends the check, so a refusal names one reason. An accepted upload is
 * later turned into board rows by writes().
 */
#include "server/upload_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fmt/core.h>

#include "engine/text/number_text.h"
#include "game/racer/racer_data.h"
#include "game/racer/racer_record.h"
#include "game/racer/upload_package.h"
#include "server/board_keys.h"
#include "server/value_list.h"

namespace board {
namespace {

// Counted in bytes, not characters: 64 bytes pass, 65 do not, so a name in a non-Latin script
// reaches the limit with fewer letters.
constexpr std::size_t MAX_RACER_NAME = 64;
// In the order the lists stand in the record. readRun goes by this position: 0 holds the speeds it
// keeps, 1 to 3 need only be finite, 4 and 5 are the leg controls.
constexpr std::string_view LIST_NAMES[6] = {"velMagPath", "velPathY",       "posPathY",
                                            "posPathZ",   "rightInputPath", "leftInputPath"};

UploadRejection malformed(std::string message) {
    return {400, std::move(message)};
}
UploadRejection implausible(std::string message) {
    return {422, std::move(message)};
}

/// The pieces of text between separators, as views into it (uploads hold thousands of values,
/// so no copy is made of each).
std::vector<std::string_view> pieces(std::string_view text, char separator) {
    // Empty pieces are kept, so n separators give n + 1 pieces: "a::b" gives "a", "" and "b", and
    // an empty text gives one empty piece. readRun relies on this to count the parts exactly.
    std::vector<std::string_view> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(from));
            return out;
        }
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

// What checkRun and the reaction time need of a recorded run; the other values are checked and
// dropped.
struct Run {
    int ticks = 0;
    // One speed per tick once readRun has succeeded, so an index below ticks is in range.
    std::vector<float> speeds;
    /// The first tick either leg control is held (-1: never).
    int firstPress = -1;
};

/// A leg list whose values are all "0," or "1,", checked eight bytes at a time; the first
/// tick held goes into firstPress. False when any value is another text (the list is then read
/// again value by value, to say which).
bool readPlainLegList(std::string_view list, int ticks, int& firstPress) {
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    // Selects bytes 1, 3, 5 and 7 of a little-endian load, where the commas of four values stand;
    // the other four bytes are the values.
    constexpr std::uint64_t COMMA_BYTES = 0xFF00FF00FF00FF00ULL;
    // Two bytes a value, so 3 ticks need exactly 6 bytes, as in "0,1,0,". With the size settled
    // here, neither loop below needs to look for missing or surplus values.
    const std::size_t bytes = 2 * static_cast<std::size_t>(ticks);
    if (list.size() != bytes) {
        return false;
    }
    // Keeps the smaller tick, because both leg lists share firstPress: a right press at tick 40
    // and a left one at tick 25 leave 25, whichever list is read first.
    const auto held = [&](std::size_t tick) {
        if (firstPress < 0 || static_cast<int>(tick) < firstPress) {
            firstPress = static_cast<int>(tick);
        }
    };
    std::size_t at = 0;
    for (; at + 8 <= bytes; at += 8) {
        std::uint64_t x = 0;
        std::memcpy(&x, list.data() + at, 8);
        // "0" and "1" differ only in their lowest bit.
        if ((x & COMMA_BYTES) != ((ONES * ',') & COMMA_BYTES) ||
            (x & ~COMMA_BYTES & ~ONES) != ((ONES * '0') & ~COMMA_BYTES)) {
            return false;
        }
        if (const std::uint64_t ones = x & ONES & ~COMMA_BYTES; ones != 0) {
            // The lowest set bit belongs to the earliest value, and each value spans 16 bits. For
            // "0,0,1,0," at byte 16 the bit is 32, so the tick is 16 / 2 + 32 / 16 = 10.
            held(at / 2 + static_cast<std::size_t>(std::countr_zero(ones)) / 16);
        }
    }
    // The up to three values left when the tick count is no multiple of four.
    for (; at < bytes; at += 2) {
        if ((list[at] != '0' && list[at] != '1') || list[at + 1] != ',') {
            return false;
        }
        if (list[at] == '1') {
            held(at / 2);
        }
    }
    return true;
}

/// Reads a paths-for-event record completely: pathLength, leanLockTick and six lists of exactly
/// pathLength values, each value followed by ","; the speeds are kept for the plausibility check.
std::variant<Run, UploadRejection> readRun(std::string_view text) {
    const auto parts = pieces(text, ':');
    // Two numbers and six lists.
    if (parts.size() != 8) {
        return malformed(
            fmt::format("the paths-for-event record has {} pieces, 8 needed", parts.size()));
    }
    const auto length = engine::parseInt(parts[0]);
    if (!length || *length < 0) {
        return malformed(fmt::format("the run length \"{}\" is not a count of ticks", parts[0]));
    }
    // Has to come before the reserve below, which takes its size from this number.
    if (*length > UploadCheck::MAX_TICKS) {
        return malformed(
            fmt::format("the run holds {} ticks, at most {}", *length, UploadCheck::MAX_TICKS));
    }
    // Only its form is checked; the value is not used further.
    if (!engine::parseInt(parts[1])) {
        return malformed(fmt::format("the lean-lock tick \"{}\" is not an int", parts[1]));
    }
    Run run;
    run.ticks = *length;
    run.speeds.reserve(static_cast<std::size_t>(run.ticks));
    const auto ticks = static_cast<std::size_t>(run.ticks);
    // One reader serves all the lists: read() clears the positions of the list before but keeps
    // their memory.
    ValueList values;
    for (int list = 0; list < 6; ++list) {
        const std::string_view listText = parts[static_cast<std::size_t>(2 + list)];
        // A list that passes here has its count and values settled, so the checks below are
        // skipped. One that fails goes through the slower reading, which finds the value or count
        // to name.
        if (list >= 4 && readPlainLegList(listText, run.ticks, run.firstPress)) {
            continue;
        }
        values.read(listText, ticks + 1);  // one more than the list may hold, so that too many show
        // Leaves a surplus value out of the value checks, so that it is reported as one too many:
        // with 3 ticks, "1,2,3,4," has 4 ended values and 3 are looked at.
        const std::size_t ended = std::min(values.size(), ticks);
        const auto notFinite = [&](std::size_t i) {
            return malformed(fmt::format("{} value {} \"{}\" is not a finite number",
                                         LIST_NAMES[list], i, values[i]));
        };
        if (list == 0) {
            if (const auto bad = values.readFinite(ended, run.speeds)) {
                return notFinite(*bad);
            }
        } else if (list < 4) {
            // These lists are not kept, so their values are judged without being collected.
            if (const auto bad = values.firstNotFinite(ended)) {
                return notFinite(*bad);
            }
        } else {
            for (std::size_t i = 0; i < ended; ++i) {
                if (values[i] != "0" && values[i] != "1") {
                    return malformed(fmt::format("{} value {} \"{}\" is not 0 or 1",
                                                 LIST_NAMES[list], i, values[i]));
                }
                if (values[i] == "1" &&
                    (run.firstPress < 0 || static_cast<int>(i) < run.firstPress)) {
                    run.firstPress = static_cast<int>(i);
                }
            }
        }
        if (ended < ticks) {
            return malformed(fmt::format("{} holds {} values ending in \",\", {} needed",
                                         LIST_NAMES[list], ended, run.ticks));
        }
        // Text after the last comma belongs to no value: with 2 ticks, "1,2,3" has two ended
        // values and one byte left over.
        if (values.size() > ticks || values.usedBytes() != listText.size()) {
            return malformed(fmt::format("{} holds more than {} values, or text after them",
                                         LIST_NAMES[list], run.ticks));
        }
    }
    // A length of 0 with six empty lists gets this far; checkRun refuses it, as no distance is
    // covered.
    return run;
}

// The first three characters separate the package fields, the two halves of the racer data and the
// record's fields, so a name holding one would shift what is read after it.
bool holdsSeparator(std::string_view text) {
    return text.find_first_of("#&:*") != std::string_view::npos;
}

// Passes -1 (not sent) and 0 to MAX_POINTS inclusive. Any other negative is a text error (400), a
// value above the limit an impossible score (422).
std::optional<UploadRejection> checkTotal(const char* what, int value) {
    if (value == -1) {
        return std::nullopt;
    }
    if (value < 0) {
        return malformed(fmt::format("{} {} is neither -1 nor a score", what, value));
    }
    if (value > UploadCheck::MAX_POINTS) {
        return implausible(fmt::format("{} {} is above {}", what, value, UploadCheck::MAX_POINTS));
    }
    return std::nullopt;
}

// Needs a raceEvent from 0 to 3, as it indexes the limit tables, and a finite time: NaN would pass
// both time comparisons. check() settles both beforehand.
std::optional<UploadRejection> checkRun(const CheckedUpload& u, const Run& run) {
    const int e = u.raceEvent;
    if (u.time >= UploadCheck::LONGEST_RACE) {
        return implausible(fmt::format("a time of {} s is not a saved race (under {} s)",
                                       engine::formatFloat(u.time), UploadCheck::LONGEST_RACE));
    }
    if (u.time < UploadCheck::TIME_FLOOR[e]) {
        return implausible(fmt::format("{} s is faster than anyone runs the {} (floor {} s)",
                                       engine::formatFloat(u.time), BoardKeys::eventName(e),
                                       engine::formatFloat(UploadCheck::TIME_FLOOR[e])));
    }
    // One pass for both: a run holds thousands of speeds.
    float fastest = 0;
    // fastest starts at 0 and so cannot show a negative speed; this flag does.
    bool negative = false;
    for (const float v : run.speeds) {
        fastest = std::max(fastest, v);
        negative = negative || v < 0;
    }
    if (fastest > UploadCheck::MAX_SPEED) {
        return implausible(fmt::format("a recorded speed of {} units/s is above {}",
                                       engine::formatFloat(fastest), UploadCheck::MAX_SPEED));
    }
    if (negative) {
        return implausible("a recorded ground speed is negative");
    }
    // The ticks within the claimed time (one spare for the tick the line is crossed in).
    const int inTime =
        std::min(run.ticks, static_cast<int>(std::ceil(u.time / UploadCheck::TICK)) + 1);
    // Speeds recorded after the claimed time do not count: a time of 8 s admits at most 801 ticks,
    // however long the run is.
    double covered = 0;
    for (int i = 0; i < inTime; ++i) {
        covered += static_cast<double>(run.speeds[i]) * UploadCheck::TICK;
    }
    // Event 0 needs 120 x 0.95 = 114 units, so a claimed 8 s takes an average of about 14.2
    // units/s.
    const double needed = static_cast<double>(UploadCheck::DISTANCE[e]) * UploadCheck::MIN_COVERAGE;
    if (covered < needed) {
        return implausible(fmt::format(
            "the recorded speeds cover {:.1f} of the {}'s {} units in {} s", covered,
            BoardKeys::eventName(e), UploadCheck::DISTANCE[e], engine::formatFloat(u.time)));
    }
    return std::nullopt;
}

}  // namespace

std::vector<ScoreWrite> CheckedUpload::writes(const std::string& date) const {
    const std::string e = BoardKeys::eventName(raceEvent);
    std::vector<ScoreWrite> out;
    // The race itself is written for each upload. Without a press the reaction time is written as
    // empty text, so its key is still among the data.
    out.push_back({raceEvent,
                   encodedTime,
                   {{"RacerName_" + e, racerName},
                    {BoardKeys::racerDataKey(raceEvent), racerData},
                    {"Date_" + e, date},
                    {BoardKeys::reactionTimeKey(raceEvent),
                     reactionTime ? engine::formatFloat(*reactionTime) : std::string()}}});
    // -1 stands for "not sent" and must not reach a board as a score.
    if (userTotalScore != -1) {
        out.push_back({BoardKeys::USER_TOTAL_SCORE,
                       userTotalScore,
                       {{"UserTotalScore", engine::formatInt(userTotalScore)},
                        {"Date_UserTotalScore", date}}});
    }
    if (racerScore != -1) {
        out.push_back({BoardKeys::BEST_RACER_SCORE,
                       racerScore,
                       {{"RacerName_Total Score (Best Racer)", racerName},
                        {"Date_Total Score (Best Racer)", date}}});
    }
    return out;
}

// The order matters: later steps index tables by the event, round the time and read the run, and
// each relies on the checks before it.
std::variant<CheckedUpload, UploadRejection> UploadCheck::check(std::string_view package) {
    auto decoded = game::UploadPackage::decode(package);
    if (!decoded) {
        return malformed(decoded.error());
    }
    const game::UploadPackage& p = decoded.value();
    if (!BoardKeys::isRaceEvent(p.raceEvent)) {
        return malformed(fmt::format("race event {} is not one of 0 to 3", p.raceEvent));
    }
    if (p.racerName.size() > MAX_RACER_NAME || holdsSeparator(p.racerName)) {
        return malformed("the racer name is longer than 64 bytes or holds one of # & : *");
    }
    // isfinite is needed beside the comparison, since NaN <= 0 is false, and llround below needs a
    // finite value.
    if (!std::isfinite(p.personalBest) || p.personalBest <= 0) {
        return malformed(
            fmt::format("the time \"{}\" is not a race time", engine::formatFloat(p.personalBest)));
    }
    auto data = game::RacerData::decode(p.racerData);
    if (!data) {
        return malformed(data.error());
    }
    // Fields are one more than the colons between them: 64 fields hold 63.
    const auto fields = std::count(data->record.begin(), data->record.end(), ':') + 1;
    if (fields != game::RacerRecord::FIELD_COUNT) {
        return malformed(fmt::format("the racer record has {} fields, {} needed", fields,
                                     game::RacerRecord::FIELD_COUNT));
    }
    auto record = game::RacerRecord::decode(data->record);
    if (!record) {
        return malformed(record.error());
    }
    // The name and the racer data are written side by side, so they must speak of the same racer.
    if (record->racerName != p.racerName) {
        return malformed(fmt::format("the package names racer \"{}\", its record \"{}\"",
                                     p.racerName, record->racerName));
    }
    auto run = readRun(data->paths);
    if (auto* rejected = std::get_if<UploadRejection>(&run)) {
        return *rejected;
    }
    for (const auto& [what, value] : {std::pair{"the user's total score", p.userTotalScore},
                                      std::pair{"the racer's score", p.racerScore}}) {
        if (auto rejected = checkTotal(what, value)) {
            return *rejected;
        }
    }
    CheckedUpload u;
    u.raceEvent = p.raceEvent;
    u.time = p.personalBest;
    // 9.58 s becomes -95800 and 9.57 s becomes -95700, the greater number for the faster run.
    // Rounding absorbs the small error of the float.
    u.encodedTime = -std::llround(static_cast<double>(p.personalBest) * 10000.0);
    u.racerName = p.racerName;
    u.racerData = p.racerData;
    u.userTotalScore = p.userTotalScore;
    u.racerScore = p.racerScore;
    if (auto rejected = checkRun(u, std::get<Run>(run))) {
        return *rejected;
    }
    // Taken from the run itself, so nobody can claim a reaction they did not have.
    if (const int press = std::get<Run>(run).firstPress; press >= 0) {
        // A press at tick 15 gives 0.15 s. A press at tick 0 gives 0 s, which stays distinct from
        // no press at all.
        u.reactionTime = static_cast<float>(press) * UploadCheck::TICK;
    }
    return u;
}

}  // namespace board
