// The upload package as the service receives it: the game's reader of the package and the
// service's complete check of it (record, run, plausibility) never fail other than by saying so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/racer/racer_data.h"
#include "game/racer/upload_package.h"
#include "server/upload_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto package = game::UploadPackage::decode(text)) {
        const auto written = package->encode();
        if (written && !game::UploadPackage::decode(written.value())) {
            std::abort();
        }
        (void)game::RacerData::decode(package->racerData);
    }
    (void)board::UploadCheck::check(text);
    return 0;
}
