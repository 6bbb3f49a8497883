// The store's rows read straight from the pages of its file, as the salvage of a damaged store
// reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/prefs/preference_store.h"
#include "engine/prefs/store_pages.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

using testing_support::readFile;
using testing_support::TempDir;

/// The bytes of a store file holding `rows`.
std::string storeBytes(const std::map<std::string, PrefValue>& rows) {
    // The directory is a local, and the bytes are returned by value, so a caller needs no file on
    // disk afterwards.
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    {
        // The inner block ends the store's life before the file is read, so whatever its
        // destructor still writes is in the bytes.
        PreferenceStore store(file);
        for (const auto& [key, value] : rows) {
            store.set(key, value);
        }
    }
    return readFile(file);
}

TEST(StorePages, ASoundFileGivesEveryRowAsTheStoreWroteIt) {
    std::map<std::string, PrefValue> rows = {
        {"Theme", 4},
        {"Controls Left", -1},
        {"big", std::numeric_limits<int>::min()},
        {"Camera Distance", 0.5f},
        {"user_PB_100m", 3.4028235e38f},
        {"far", -std::numeric_limits<float>::infinity()},
        {"Display Mode", std::string("Full screen")},
        {"加载参赛者", std::string("名字")},
        {"empty", std::string()},
        {"long", std::string(30000, 'x')},
    };
    // Two hundred values of 100 characters come to 20000 bytes, several times a 4096-byte page, so
    // the rows have to be gathered from many pages.
    for (int i = 0; i < 200; ++i) {
        rows["racer " + std::to_string(i)] = std::string(100, static_cast<char>('a' + i % 26));
    }
    // NaN is unequal to itself, so this row gets its own check below instead of EXPECT_EQ.
    rows["nan"] = std::numeric_limits<float>::quiet_NaN();
    const StorePages pages = StorePages::read(storeBytes(rows));
    EXPECT_TRUE(pages.lostKeys.empty());
    EXPECT_EQ(pages.missingPages, 0u);
    // Equal sizes, with each written key found below, also rule out extra rows.
    ASSERT_EQ(pages.values.size(), rows.size());
    for (const auto& [key, value] : rows) {
        SCOPED_TRACE(key);
        ASSERT_EQ(pages.values.count(key), 1u);
        if (key == "nan") {
            EXPECT_TRUE(std::isnan(std::get<float>(pages.values.at(key))));
        } else {
            EXPECT_EQ(pages.values.at(key), value);
        }
    }
}

TEST(StorePages, AHeaderCountingFarMorePagesThanTheFileHolds) {
    std::string bytes = storeBytes({{"Theme", 2}, {"long", std::string(9000, 'x')}});
    // The true page count, for pages of 4096 bytes.
    const auto pages = static_cast<std::uint32_t>(bytes.size() / 4096);
    // The page count of the header, trusted while the version-valid-for number matches.
    bytes.replace(28, 4, "\xff\xff\xff\xff");
    // Offset 24 holds the change counter and offset 92 the version-valid-for number; making them
    // equal gets the false count believed.
    bytes.replace(92, 4, bytes.substr(24, 4));
    const StorePages read = StorePages::read(bytes);
    // Pages counted but absent are missing: a file of 5 pages would give 0xfffffffa.
    EXPECT_EQ(read.missingPages, 0xffffffffu - pages);
    EXPECT_EQ(read.values.size(), 2u);
}

TEST(StorePages, BytesThatAreNoStoreGiveNothing) {
    const std::string sound = storeBytes({{"Theme", 2}});
    // The cases include 99 bytes, one short of the 100-byte header, and a correct 16-byte magic,
    // its closing zero kept by the explicit length, before bytes of 0xff.
    for (const std::string& bytes :
         {std::string(), std::string("SQLite format 3"), std::string(5000, '\0'),
          sound.substr(0, 99), std::string("SQLite format 3\0", 16) + std::string(5000, '\xff')}) {
        const StorePages read = StorePages::read(bytes);
        EXPECT_TRUE(read.values.empty());
        EXPECT_TRUE(read.lostKeys.empty());
    }
}

}  // namespace
}  // namespace engine
