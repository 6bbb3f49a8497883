/*
 * Converts a racer's recorded run to and from one line of text: eight pieces separated by ':', the
 * first two single ints and the other six comma-separated lists with one value per tick. Saving
 * goes through fromAttributes() and encode(), loading through decode() and applyTo(). The piece
 * order is shared by encode(), decode() and PIECE_NAMES, so a change to one must be made in all
 * three. Failures come back as a RecordError whose text names the piece or array at fault.
 */
#include "game/racer/paths_for_event_record.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include <fmt/core.h>

#include "engine/text/number_text.h"
#include "game/racer/player_attributes.h"
#include "game/racer/record_ranges.h"

namespace game {
namespace {

// Indexed by a piece's position in the text; the error messages look names up here.
constexpr std::array<std::string_view, PathsForEventRecord::PIECE_COUNT> PIECE_NAMES = {
    "pathLength", "leanLockTick", "velMagPath",     "velPathY",
    "posPathY",   "posPathZ",     "rightInputPath", "leftInputPath"};

// The unnamed pointer is never read. Its type alone picks the overload, because the text argument
// is the same for float and int.
std::optional<float> parseValue(std::string_view text, float*) {
    return engine::parseFloat(text);
}
std::optional<int> parseValue(std::string_view text, int*) {
    return engine::parseInt(text);
}

void appendValue(std::string& out, float v) {
    out += engine::formatFloat(v);
}
void appendValue(std::string& out, int v) {
    // Input lists are almost all 0 and 1: skip the general conversion for them.
    if (v == 0 || v == 1) {
        out += static_cast<char>('0' + v);
    } else {
        out += engine::formatInt(v);
    }
}

// The ':' closes the piece before, and each value, the last included, is followed by a comma: {1,
// 0} becomes ":1,0,". A vector shorter than count is written short, and parseList then rejects it
// for missing values.
template <class T>
void appendList(std::string& out, const std::vector<T>& values, int count) {
    out += ':';
    const std::size_t n = std::min(values.size(), static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        appendValue(out, values[i]);
        out += ',';
    }
}

/// The first `count` values of a ","-separated list piece.
template <class T>
RecordResult<std::vector<T>> parseList(std::string_view piece, int count, int pieceIndex) {
    std::vector<T> values;
    // Needs a count of 0 or more, as a negative one would turn into an enormous reservation;
    // decode() checks the length before calling.
    values.reserve(static_cast<std::size_t>(count));
    std::size_t start = 0;
    // Stops after count values, so further text in the piece, such as the trailing comma, is left
    // unread.
    for (int i = 0; i < count; ++i) {
        // Reached when the list ends without a comma: for "1,0" and count 3, the second value ends
        // at 3, start becomes 4 and passes the size of 3, so 2 values are reported.
        if (start > piece.size()) {
            return RecordError{fmt::format("piece {} ({}) holds {} values, pathLength is {}",
                                           pieceIndex, PIECE_NAMES[pieceIndex], i, count)};
        }
        std::size_t end = piece.find(',', start);
        if (end == std::string_view::npos) {
            end = piece.size();
        }
        const std::string_view text = piece.substr(start, end - start);
        const auto v = parseValue(text, static_cast<T*>(nullptr));
        // For "1,0," and count 3, start lands exactly on the size of 4 and the text is empty,
        // which is reported as a short list. An empty value between two commas is a bad value
        // instead.
        if (!v) {
            // An empty last piece is the end of the list, not a bad value.
            if (text.empty() && end == piece.size()) {
                return RecordError{fmt::format("piece {} ({}) holds {} values, pathLength is {}",
                                               pieceIndex, PIECE_NAMES[pieceIndex], i, count)};
            }
            return RecordError{fmt::format("piece {} ({}) value {} is not {}: \"{}\"", pieceIndex,
                                           PIECE_NAMES[pieceIndex], i,
                                           std::is_same_v<T, float> ? "a float" : "an int", text)};
        }
        values.push_back(*v);
        start = end + 1;
    }
    return values;
}

template <class T>
RecordResult<std::vector<T>> firstEntries(const std::shared_ptr<std::vector<T>>& array, int count,
                                          std::string_view name) {
    const std::size_t size = array ? array->size() : 0;
    if (size < static_cast<std::size_t>(count)) {
        return RecordError{fmt::format("{} holds {} entries, pathLength is {}", name, size, count)};
    }
    // Copies just the run's own ticks; the array may be longer, as it is after applyTo() with its
    // spare ticks.
    return std::vector<T>(array->begin(), array->begin() + count);
}

// Overwrites elements in place and never grows the array, which must already exist and hold at
// least as many entries as values.
template <class T>
void fill(const std::shared_ptr<std::vector<T>>& array, const std::vector<T>& values) {
    std::copy(values.begin(), values.end(), array->begin());
}

}  // namespace

RecordResult<PathsForEventRecord> PathsForEventRecord::fromAttributes(const PlayerAttributes& a) {
    if (a.pathLength < 0) {
        return RecordError{fmt::format("pathLength is negative: {}", a.pathLength)};
    }
    PathsForEventRecord r;
    r.pathLength = a.pathLength;
    r.leanLockTick = a.leanLockTick;
    auto velMag = firstEntries(a.velMagPath, a.pathLength, "velMagPath");
    auto velY = firstEntries(a.velPathY, a.pathLength, "velPathY");
    auto posY = firstEntries(a.posPathY, a.pathLength, "posPathY");
    auto posZ = firstEntries(a.posPathZ, a.pathLength, "posPathZ");
    auto right = firstEntries(a.rightInputPath, a.pathLength, "rightInputPath");
    auto left = firstEntries(a.leftInputPath, a.pathLength, "leftInputPath");
    // An empty error text stands for success. The arrays are checked in this order, so when
    // several are too short the first one listed is reported.
    for (const std::string* error : {&velMag.error(), &velY.error(), &posY.error(), &posZ.error(),
                                     &right.error(), &left.error()}) {
        if (!error->empty()) {
            return RecordError{*error};
        }
    }
    r.velMagPath = std::move(velMag.value());
    r.velPathY = std::move(velY.value());
    r.posPathY = std::move(posY.value());
    r.posPathZ = std::move(posZ.value());
    r.rightInputPath = std::move(right.value());
    r.leftInputPath = std::move(left.value());
    return r;
}

void PathsForEventRecord::applyTo(PlayerAttributes& a) const {
    a.pathLength = pathLength;
    a.leanLockTick = leanLockTick;
    // Has to come before the fills, which only write into existing entries. The spare ticks leave
    // room beyond the end of the loaded run.
    a.setPaths(pathLength + LOAD_SPARE_TICKS);
    fill(a.velMagPath, velMagPath);
    fill(a.velPathY, velPathY);
    fill(a.posPathY, posPathY);
    fill(a.posPathZ, posPathZ);
    fill(a.rightInputPath, rightInputPath);
    fill(a.leftInputPath, leftInputPath);
}

std::string PathsForEventRecord::encode() const {
    std::string out;
    // About nine characters per float value and two per input value.
    out.reserve(static_cast<std::size_t>(std::max(pathLength, 0)) * 44 + 32);
    out += engine::formatInt(pathLength);
    out += ':';
    out += engine::formatInt(leanLockTick);
    // These six calls fix the order of pieces 2 to 7 that decode() reads back.
    appendList(out, velMagPath, pathLength);
    appendList(out, velPathY, pathLength);
    appendList(out, posPathY, pathLength);
    appendList(out, posPathZ, pathLength);
    appendList(out, rightInputPath, pathLength);
    appendList(out, leftInputPath, pathLength);
    return out;
}

RecordResult<PathsForEventRecord> PathsForEventRecord::decode(std::string_view text) {
    std::array<std::string_view, PIECE_COUNT> pieces;
    std::size_t count = 0, start = 0;
    // Stops at eight pieces, so anything after an eighth ':' is ignored. Even an empty text yields
    // one empty piece, which then fails as a bad pathLength.
    while (count < PIECE_COUNT) {
        const std::size_t end = text.find(':', start);
        pieces[count++] =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Pieces are read in order, so a bad pathLength is named before a short record.
    PathsForEventRecord r;
    const auto length = engine::parseInt(pieces[0]);
    if (!length) {
        return RecordError{fmt::format("piece 0 (pathLength) is not an int: \"{}\"", pieces[0])};
    }
    if (*length < 0) {
        return RecordError{fmt::format("piece 0 (pathLength) is negative: {}", *length)};
    }
    // Before the lists are read: a huge length would reserve memory for values never there.
    if (*length > RecordRanges::MAX_PATH_LENGTH) {
        return RecordError{fmt::format("piece 0 (pathLength) is out of range: {}", *length)};
    }
    // Past this point all eight pieces are set and can be indexed without further checks.
    if (count < PIECE_COUNT) {
        return RecordError{
            fmt::format("the paths-for-event record has {} pieces, {} needed", count, PIECE_COUNT)};
    }
    const auto leanLock = engine::parseInt(pieces[1]);
    if (!leanLock) {
        return RecordError{fmt::format("piece 1 (leanLockTick) is not an int: \"{}\"", pieces[1])};
    }
    r.pathLength = *length;
    r.leanLockTick = *leanLock;
    // Entry i receives piece 2 + i, so posPathZ at index 3 comes from piece 5; the int lists below
    // continue from piece 6.
    std::vector<float>* floatLists[] = {&r.velMagPath, &r.velPathY, &r.posPathY, &r.posPathZ};
    for (int i = 0; i < 4; ++i) {
        auto list = parseList<float>(pieces[2 + i], r.pathLength, 2 + i);
        if (!list) {
            return RecordError{list.error()};
        }
        *floatLists[i] = std::move(list.value());
    }
    std::vector<int>* intLists[] = {&r.rightInputPath, &r.leftInputPath};
    for (int i = 0; i < 2; ++i) {
        auto list = parseList<int>(pieces[6 + i], r.pathLength, 6 + i);
        if (!list) {
            return RecordError{list.error()};
        }
        *intLists[i] = std::move(list.value());
    }
    // Runs last because it judges the complete record; a non-empty text is the reason for
    // rejecting it.
    if (std::string problem = RecordRanges::pathsProblem(r); !problem.empty()) {
        return RecordError{std::move(problem)};
    }
    return r;
}

}  // namespace game
