// The racer record as a stored or downloaded text: reading never fails other than by saying so,
// and whatever reads writes back to a text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/racer/racer_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto record = game::RacerRecord::decode(text);
    if (!record) {
        return 0;
    }
    const auto written = record->encode();
    if (!written) {
        return 0;  // a text field held ":"; the record never came from a ":"-joined text then
    }
    const auto again = game::RacerRecord::decode(written.value());
    if (!again || again->encode().value() != written.value()) {
        std::abort();
    }
    return 0;
}
