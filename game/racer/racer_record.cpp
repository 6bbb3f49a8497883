/*
 * Turns a racer's values into one ":"-joined text and back, and copies them between a live
 * PlayerAttributes and a detached RacerRecord. Saving runs from fromAttributes to encode, loading
 * from decode to applyTo. The text names no fields, so a value is known only by its position: the
 * calls in encode, the calls in decode and the name table must keep one order. Reading stops at
 * the first problem and hands back an error in place of a record.
 */
#include "game/racer/racer_record.h"

#include <fmt/core.h>

#include "engine/text/number_text.h"
#include "engine/text/split.h"
#include "game/racer/player_attributes.h"
#include "game/racer/record_ranges.h"

namespace game {
namespace {

// Indexed by stored position and used to word errors. One name too many does not compile, but a
// missing one would leave an empty view at the end, so additions must go along with FIELD_COUNT,
// encode and decode.
constexpr std::array<std::string_view, RacerRecord::FIELD_COUNT> FIELD_NAMES = {
    "id",
    "racerName",
    "finishTime",
    "personalBests[0]",
    "personalBests[1]",
    "personalBests[2]",
    "personalBests[3]",
    "resultString",
    "POWER",
    "TRANSITION_PIVOT_SPEED",
    "QUICKNESS",
    "KNEE_DOMINANCE",
    "TURNOVER",
    "FITNESS",
    "LAUNCH_POWER",
    "CURVE_POWER",
    "CRUISE",
    "dummyMeshNumber",
    "topMeshNumber",
    "bottomsMeshNumber",
    "shoesMeshNumber",
    "socksMeshNumber",
    "headbandMeshNumber",
    "sleeveMeshNumber",
    "dummyMaterialNumber",
    "topMaterialNumber",
    "bottomsMaterialNumber",
    "shoesMaterialNumber",
    "socksMaterialNumber",
    "headbandMaterialNumber",
    "sleeveMaterialNumber",
    "dummyRGB",
    "topRGB",
    "bottomsRGB",
    "shoesRGB",
    "socksRGB",
    "headbandRGB",
    "sleeveRGB",
    "headX",
    "headY",
    "headZ",
    "neckX",
    "neckY",
    "neckZ",
    "torsoX",
    "torsoY",
    "torsoZ",
    "armX",
    "armY",
    "armZ",
    "legX",
    "legY",
    "legZ",
    "feetX",
    "feetY",
    "feetZ",
    "height",
    "weight",
    "animatorNum",
    "leadLeg",
    "armSpeedFlexL",
    "armSpeedExtendL",
    "armSpeedFlexR",
    "armSpeedExtendR"};

// Field numbers where each group of the record starts.
constexpr int TEXT_FIELDS[] = {0, 1, 7};

/// Appends fields to the record text, ":" between them.
class FieldWriter {
  public:
    void text(std::string_view value) {
        // The separator goes before a field, not after it, so the text has no trailing ":" and 64
        // fields give exactly 63 separators.
        separate();
        out_ += value;
    }
    // Both overloads end in text(), so numbers get their separator there and must not add one
    // themselves.
    void number(float value) { text(engine::formatFloat(value)); }
    void number(int value) { text(engine::formatInt(value)); }
    template <class T, std::size_t N>
    void numbers(const std::array<T, N>& values) {
        for (const T& v : values) {
            number(v);
        }
    }
    // Moves the text out, so this is the last call on a writer.
    std::string take() { return std::move(out_); }

  private:
    void separate() {
        if (!first_) {
            out_ += ':';
        }
        first_ = false;
    }
    std::string out_;
    bool first_ = true;
};

/// Reads the fields in order; the first failure is kept and later reads do nothing.
class FieldReader {
  public:
    // Keeps a reference, so the split fields must outlive the reader. Nothing here checks next_
    // against their count; decode does that before it makes a reader.
    explicit FieldReader(const std::vector<std::string>& fields) : fields_(fields) {}

    void text(std::string& out) {
        if (ok()) {
            out = fields_[next_];
        }
        // Moves on even after a failure. That is harmless, as a failed reader no longer touches
        // the fields, and the error text was built before this step and so names the right field.
        ++next_;
    }
    void number(float& out) {
        if (ok()) {
            // The target is assigned only when the whole step succeeds; on a failed parse it keeps
            // its default and the error is set.
            if (auto v = engine::parseFloat(fields_[next_])) {
                out = *v;
            } else {
                fail("a float");
            }
        }
        ++next_;
    }
    void number(int& out) {
        if (ok()) {
            if (auto v = engine::parseInt(fields_[next_])) {
                out = *v;
            } else {
                fail("an int");
            }
        }
        ++next_;
    }
    template <class T, std::size_t N>
    void numbers(std::array<T, N>& out) {
        for (T& v : out) {
            number(v);
        }
    }
    void colour(RacerRecord::Colour& out) {
        if (ok()) {
            auto c = RacerRecord::decodeColour(fields_[next_]);
            if (c) {
                out = c.value();
            } else {
                // Wraps the reason from decodeColour with the field's position and name, since
                // decodeColour knows neither.
                error_ = fmt::format("field {} ({}) is not a colour list: {}", next_,
                                     RacerRecord::fieldName(next_), c.error());
            }
        }
        ++next_;
    }
    // The error text doubles as the state: empty means no failure so far. Every failure message
    // must therefore be non-empty.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    void fail(std::string_view kind) {
        error_ = fmt::format("field {} ({}) is not {}: \"{}\"", next_,
                             RacerRecord::fieldName(next_), kind, fields_[next_]);
    }
    const std::vector<std::string>& fields_;
    int next_ = 0;
    std::string error_;
};

}  // namespace

std::string_view RacerRecord::fieldName(int index) {
    // An index outside 0 to 63 gives an empty name rather than reading past the table.
    return index >= 0 && index < FIELD_COUNT ? FIELD_NAMES[index] : std::string_view{};
}

// Writes a "," after the last value too, so three values give three commas. decodeColour reads
// just the first three pieces, so whatever follows the last comma does not matter.
std::string RacerRecord::encodeColour(const Colour& colour) {
    std::string out;
    for (float v : colour) {
        out += engine::formatFloat(v);
        out += ',';
    }
    return out;
}

RecordResult<RacerRecord::Colour> RacerRecord::decodeColour(std::string_view text) {
    const auto pieces = engine::split(text, ',');
    // "1,2" has two pieces and is refused here, before the loop indexes pieces 0 to 2.
    if (pieces.size() < 3) {
        return RecordError{fmt::format("\"{}\" has {} pieces, 3 needed", text, pieces.size())};
    }
    Colour colour{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto v = engine::parseFloat(pieces[i]);
        if (!v) {
            return RecordError{fmt::format("\"{}\" is not a float", pieces[i])};
        }
        colour[i] = *v;
    }
    return colour;
}

RecordResult<std::string> RacerRecord::encode() const {
    // Parallel to TEXT_FIELDS: entry 2 is resultString, reported as field 7. A new text field has
    // to be added to both.
    const std::string* texts[] = {&id, &racerName, &resultString};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // A racerName of "A:B" would split in two on reading, and "B" would land in finishTime
        // with every later field shifted by one. Checking first means no partial text is built.
        if (texts[i]->find(':') != std::string::npos) {
            return RecordError{fmt::format("field {} ({}) holds a \":\": \"{}\"", TEXT_FIELDS[i],
                                           fieldName(TEXT_FIELDS[i]), *texts[i])};
        }
    }
    FieldWriter w;
    w.text(id);
    w.text(racerName);
    w.number(finishTime);
    w.numbers(personalBests);
    w.text(resultString);
    w.numbers(stats);
    w.numbers(meshNumbers);
    w.numbers(materialNumbers);
    // Colour values are joined by ",", so each whole colour stays one field of the ":"-joined
    // text.
    for (const Colour& c : colours) {
        w.text(encodeColour(c));
    }
    w.numbers(proportions);
    w.number(height);
    w.number(weight);
    w.number(animatorNum);
    w.number(leadLeg);
    w.numbers(armSpeeds);
    return w.take();
}

RecordResult<RacerRecord> RacerRecord::decode(std::string_view text) {
    const auto fields = engine::split(text, ':');
    // Guards every index the reader uses. 63 fields are refused; with 66, the last two are never
    // read.
    if (fields.size() < FIELD_COUNT) {
        return RecordError{
            fmt::format("the racer record has {} fields, {} needed", fields.size(), FIELD_COUNT)};
    }
    // Filled locally and returned only when all checks pass, so a caller never sees a half-read
    // record.
    RacerRecord r;
    FieldReader f(fields);
    f.text(r.id);
    f.text(r.racerName);
    f.number(r.finishTime);
    f.numbers(r.personalBests);
    f.text(r.resultString);
    f.numbers(r.stats);
    f.numbers(r.meshNumbers);
    f.numbers(r.materialNumbers);
    for (Colour& c : r.colours) {
        f.colour(c);
    }
    f.numbers(r.proportions);
    f.number(r.height);
    f.number(r.weight);
    f.number(r.animatorNum);
    f.number(r.leadLeg);
    f.numbers(r.armSpeeds);
    // One check after all reads is enough, because the reader keeps its first error and skips the
    // rest.
    if (!f.ok()) {
        return RecordError{f.error()};
    }
    // Runs only once every field has parsed, so the ranges are judged on read values and not on
    // leftover defaults.
    if (std::string problem = RecordRanges::racerProblem(r); !problem.empty()) {
        return RecordError{std::move(problem)};
    }
    return r;
}

namespace {

// Every field the record shares with the component, as (component field, record field) pairs,
// in record order; id and personalBests are handled apart (key and shared array).
template <class A, class R, class F>
void forEachSharedField(A& a, R& r, F&& f) {
    // A and R are deduced with their constness, so this one list serves both directions:
    // fromAttributes passes a const component, applyTo a const record. A field added here is
    // copied both ways.
    f(a.racerName, r.racerName);
    f(a.finishTime, r.finishTime);
    f(a.resultString, r.resultString);
    // The pointers line up the component's separate members with the record's array by index, so
    // their order must be that of the stats fields, 8 to 16.
    const auto stats = std::array{
        &a.POWER,   &a.TRANSITION_PIVOT_SPEED, &a.QUICKNESS,   &a.KNEE_DOMINANCE, &a.TURNOVER,
        &a.FITNESS, &a.LAUNCH_POWER,           &a.CURVE_POWER, &a.CRUISE};
    for (std::size_t i = 0; i < stats.size(); ++i)
        f(*stats[i], r.stats[i]);
    const auto meshes = std::array{&a.dummyMeshNumber, &a.topMeshNumber,   &a.bottomsMeshNumber,
                                   &a.shoesMeshNumber, &a.socksMeshNumber, &a.headbandMeshNumber,
                                   &a.sleeveMeshNumber};
    const auto materials =
        std::array{&a.dummyMaterialNumber, &a.topMaterialNumber,   &a.bottomsMaterialNumber,
                   &a.shoesMaterialNumber, &a.socksMaterialNumber, &a.headbandMaterialNumber,
                   &a.sleeveMaterialNumber};
    const auto colours = std::array{&a.dummyRGB, &a.topRGB,      &a.bottomsRGB, &a.shoesRGB,
                                    &a.socksRGB, &a.headbandRGB, &a.sleeveRGB};
    // The three arrays share one article order. Index 1 is the top: fields 18, 25 and 32 of the
    // stored text.
    for (std::size_t i = 0; i < 7; ++i) {
        f(*meshes[i], r.meshNumbers[i]);
        f(*materials[i], r.materialNumbers[i]);
        f(*colours[i], r.colours[i]);
    }
    const auto proportions = std::array{
        &a.headX, &a.headY, &a.headZ, &a.neckX, &a.neckY, &a.neckZ, &a.torsoX, &a.torsoY, &a.torsoZ,
        &a.armX,  &a.armY,  &a.armZ,  &a.legX,  &a.legY,  &a.legZ,  &a.feetX,  &a.feetY,  &a.feetZ};
    for (std::size_t i = 0; i < proportions.size(); ++i)
        f(*proportions[i], r.proportions[i]);
    f(a.height, r.height);
    f(a.weight, r.weight);
    f(a.animatorNum, r.animatorNum);
    f(a.leadLeg, r.leadLeg);
    f(a.armSpeedFlexL, r.armSpeeds[0]);
    f(a.armSpeedExtendL, r.armSpeeds[1]);
    f(a.armSpeedFlexR, r.armSpeeds[2]);
    f(a.armSpeedExtendR, r.armSpeeds[3]);
}

}  // namespace

RacerRecord RacerRecord::fromAttributes(const PlayerAttributes& attributes, std::string key) {
    RacerRecord r;
    r.id = std::move(key);
    // A racer without a personal bests array keeps the record's defaults of -1.
    if (attributes.personalBests) {
        r.personalBests = *attributes.personalBests;
    }
    forEachSharedField(attributes, r, [](const auto& from, auto& to) { to = from; });
    return r;
}

void RacerRecord::applyTo(PlayerAttributes& attributes) const {
    attributes.id = id;
    // A fresh array, so later changes through this racer reach neither the record nor another
    // holder of the array it had before.
    attributes.personalBests = std::make_shared<std::array<float, 4>>(personalBests);
    forEachSharedField(attributes, *this, [](auto& to, const auto& from) { to = from; });
}

}  // namespace game
