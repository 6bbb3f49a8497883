// The paths-for-event record (a recorded run) as a stored or downloaded text: reading fails only
// by saying so, and a run that reads writes back to a text that reads to the same run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/racer/paths_for_event_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto paths = game::PathsForEventRecord::decode(text);
    if (!paths) {
        return 0;
    }
    const std::string written = paths->encode();
    const auto again = game::PathsForEventRecord::decode(written);
    if (!again || again->encode() != written) {
        std::abort();
    }
    return 0;
}
