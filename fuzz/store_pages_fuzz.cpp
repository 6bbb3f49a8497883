// A damaged store file read page by page for its salvage: any bytes give rows or nothing, never a
// crash, and a key is either salvaged or named lost, not both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/prefs/store_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const engine::StorePages pages = engine::StorePages::read(file);
    for (const auto& key : pages.lostKeys) {
        if (pages.values.count(key) != 0) {
            std::abort();
        }
    }
    return 0;
}
