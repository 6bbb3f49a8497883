/*
 * Exercises PreferenceStore from typed reads in memory to what ends up in the SQLite file. Tests
 * that need no persistence use an in-memory store, while the others put a file in a TempDir and
 * open it again, or open a second store beside the first, to see what was really saved. Two tests
 * also go to the file through SQLite directly, one to read the table as written and one to plant
 * rows whose values contradict their type.
 */
#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/log/log.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

using testing_support::TempDir;

TEST(PreferenceStore, ReadsGiveTheDefaultForAbsentKeysAndOtherTypes) {
    PreferenceStore store = PreferenceStore::inMemory();
    store.setInt("Theme", 2);
    store.setFloat("Camera Distance", 0.5f);
    store.setString("Display Mode", "Full screen");

    // Each key read as every type, with the built-in and with a named default.
    const struct {
        const char* key;
        // In each pair the first member is the result with no default given and the second the
        // result with a named one. No case stores 276 or -1, so seeing either proves that the
        // default was used. The float 0.5 read as an int gives 0 or 276, never a converted number.
        int asInt, asIntOr276;
        float asFloat, asFloatOrMinus1;
        const char *asString, *asStringOrNone;
        bool present;
    } cases[] = {
        {"Theme", 2, 2, 0.0f, -1.0f, "", "None", true},
        {"Camera Distance", 0, 276, 0.5f, 0.5f, "", "None", true},
        {"Display Mode", 0, 276, 0.0f, -1.0f, "Full screen", "Full screen", true},
        {"never written", 0, 276, 0.0f, -1.0f, "", "None", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(store.getInt(c.key), c.asInt) << c.key;
        EXPECT_EQ(store.getInt(c.key, 276), c.asIntOr276) << c.key;
        EXPECT_EQ(store.getFloat(c.key), c.asFloat) << c.key;
        EXPECT_EQ(store.getFloat(c.key, -1.0f), c.asFloatOrMinus1) << c.key;
        EXPECT_EQ(store.getString(c.key), c.asString) << c.key;
        EXPECT_EQ(store.getString(c.key, "None"), c.asStringOrNone) << c.key;
        EXPECT_EQ(store.hasKey(c.key), c.present) << c.key;
    }
}

TEST(PreferenceStore, ASetReplacesTheTypeAndDeleteRemovesTheKey) {
    PreferenceStore store = PreferenceStore::inMemory();
    store.setInt("hasInitialSetup", 1);
    store.setString("hasInitialSetup", "1");
    // Getting -5 shows both that the old int is gone and that the string "1" is not parsed as a
    // number.
    EXPECT_EQ(store.getInt("hasInitialSetup", -5), -5);
    EXPECT_EQ(store.getString("hasInitialSetup"), "1");
    ASSERT_NE(store.find("hasInitialSetup"), nullptr);
    EXPECT_EQ(prefTypeName(*store.find("hasInitialSetup")), "string");

    store.deleteKey("hasInitialSetup");
    // Deleting an absent key is allowed and does nothing.
    store.deleteKey("never written");
    EXPECT_FALSE(store.hasKey("hasInitialSetup"));
    EXPECT_EQ(store.find("hasInitialSetup"), nullptr);

    store.setInt("b", 1);
    store.setInt("a", 1);
    store.setInt("B", 1);
    // Keys come back in byte order, not in the order of insertion, so the capital B sorts before
    // a.
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"B", "a", "b"}));
    store.deleteAll();
    EXPECT_TRUE(store.keys().empty());
}

// Floats from every corner of the format, stored and read back through the file.
std::vector<float> awkwardFloats() {
    // Includes both zeros, the largest and smallest normal values, two denormals (1.4e-45 and
    // 1e-40), both infinities and a fraction with no exact binary form.
    std::vector<float> floats = {0.0f,     -0.0f,  0.04f,     3.4028235E+38f, -FLT_MAX,   FLT_MIN,
                                 1.4e-45f, 1e-40f, HUGE_VALF, -HUGE_VALF,     1.0f / 3.0f};
    // The fixed seed gives the same floats on each run, so a failing index can be reproduced.
    std::mt19937 rng(5);
    while (floats.size() < 200) {
        // Random bits reach all signs and exponents, which a uniform range of values would not.
        // NaN is dropped here and tested by itself with isnan.
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isnan(f)) {
            floats.push_back(f);
        }
    }
    return floats;
}

TEST(PreferenceStore, ValuesComeBackExactlyAfterReopening) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    const std::vector<float> floats = awkwardFloats();
    const std::string bigRecord(400 * 1024, 'x');
    const std::string chinese = "加载参赛者:小明:12.5";
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after "a".
    const std::string withNul("a\0b", 3);
    {
        PreferenceStore store(file);
        for (std::size_t i = 0; i < floats.size(); ++i) {
            store.setFloat("f" + std::to_string(i), floats[i]);
        }
        // SQLite turns a NaN bound as a double into NULL, so this value cannot be stored like the
        // other floats.
        store.setFloat("nan", std::nanf(""));
        store.setInt("min", INT_MIN);
        store.setInt("max", INT_MAX);
        store.setString("record", bigRecord);
        store.setString("chinese", chinese);
        store.setString("nul", withNul);
        store.setString("empty", "");
        // The empty string is a valid key like any other.
        store.setString("", "empty key");
        EXPECT_TRUE(store.commit());
    }
    PreferenceStore store(file);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        // The default is a number unlikely among the stored ones, so a missing key shows up as a
        // mismatch. With the built-in default of 0, a lost 0.0f would go unnoticed.
        const float f = store.getFloat("f" + std::to_string(i), 12345.0f);
        // Compares bits because -0.0f == 0.0f is true and would hide a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(floats[i])) << i;
    }
    EXPECT_TRUE(std::isnan(store.getFloat("nan")));
    EXPECT_EQ(store.getInt("min"), INT_MIN);
    EXPECT_EQ(store.getInt("max"), INT_MAX);
    EXPECT_EQ(store.getString("record"), bigRecord);
    EXPECT_EQ(store.getString("chinese"), chinese);
    EXPECT_EQ(store.getString("nul"), withNul);
    // getString returns "" for an absent key too, so only hasKey can tell that the empty value was
    // stored.
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString(""), "empty key");
}

TEST(PreferenceStore, WritesReachTheFileOnlyAtCommit) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    PreferenceStore store(file);
    store.setInt("Theme", 1);
    store.setInt("Character Slots", 1);
    ASSERT_TRUE(store.commit());

    // One overwrite, one delete and one new key, so each kind of pending change is checked before
    // and after the commit.
    store.setInt("Theme", 3);
    store.deleteKey("Character Slots");
    store.setFloat("Audio Volume", 0.04f);
    EXPECT_EQ(store.getInt("Theme"), 3);  // visible to reads at once
    EXPECT_TRUE(store.hasPendingWrites());
    {
        PreferenceStore other(file);  // what a crash now would leave
        EXPECT_EQ(other.getInt("Theme"), 1);
        EXPECT_TRUE(other.hasKey("Character Slots"));
        EXPECT_FALSE(other.hasKey("Audio Volume"));
    }
    ASSERT_TRUE(store.commit());
    EXPECT_FALSE(store.hasPendingWrites());
    {
        PreferenceStore other(file);
        EXPECT_EQ(other.getInt("Theme"), 3);
        EXPECT_FALSE(other.hasKey("Character Slots"));
        EXPECT_EQ(other.getFloat("Audio Volume"), 0.04f);
    }

    // The order within one commit matters: if the delete were applied after the set, "after" would
    // be lost as well.
    store.deleteAll();
    store.setString("after", "all");
    ASSERT_TRUE(store.commit());
    PreferenceStore other(file);
    EXPECT_EQ(other.keys(), std::vector<std::string>{"after"});
}

TEST(PreferenceStore, ClosingCommitsAndTheTypeColumnNamesEachType) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    {
        PreferenceStore store(file);
        store.setInt("Theme", 0);
        store.setFloat("Camera Distance", 0.5f);
        store.setString("Display Mode", "Full screen");
    }  // no explicit commit
    // The store has been destroyed by now, so the rows found here were written by its destructor.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    // The type column is what the store declares, and typeof gives how SQLite actually holds the
    // value; the two have to agree for each type.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, typeof(value) FROM prefs ORDER BY key", -1,
                                 &rows, nullptr),
              SQLITE_OK);
    std::vector<std::string> seen;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        seen.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))) +
                       "=" + reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)) + "/" +
                       reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)));
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    EXPECT_EQ(seen, (std::vector<std::string>{"Camera Distance=float/real",
                                              "Display Mode=string/text", "Theme=int/integer"}));
}

TEST(PreferenceStore, CommittingEveryFrameKeepsTheWalBounded) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    PreferenceStore store(file);
    const std::string record(3000, 'r');
    // Each commit changes a record of about 3 KB and so adds at least one 4 KB page to the WAL.
    // Without rewinding, 3000 commits would grow it to 12 MB or more, well over the limit checked
    // below.
    for (int frame = 0; frame < 3000; ++frame) {
        store.setInt("frame", frame);
        store.setString("record", record + std::to_string(frame));
        ASSERT_TRUE(store.commit());
        // Puts a read between commits, since a read left open would pin the WAL.
        store.getInt("frame");
    }
    // Checkpoints rewind the WAL every 1000 pages (4 MB) unless a reader pins it.
    const auto walBytes = std::filesystem::file_size(dir / "prefs.sqlite3-wal");
    // The size is taken while the store is open, because SQLite normally deletes the WAL when the
    // last connection closes.
    EXPECT_LT(walBytes, 6u * 1024 * 1024);
}

TEST(PreferenceStore, RowsThatDoNotMatchTheirTypeAreSkippedWithAWarning) {
    TempDir dir;
    const auto file = dir / PreferenceStore::FILE_NAME;
    {
        PreferenceStore store(file);
        store.setInt("good", 7);
        // Both rows start as valid ints, so their type column stays "int" when only the value is
        // changed below.
        store.setInt("text as int", 1);
        store.setInt("too big", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // 4294967296 is 2^32, which fits SQLite's 64-bit integer but not an int. Cut to 32 bits it
    // would pass as 0, so the row has to be refused rather than narrowed.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE prefs SET value = 'abc' WHERE key = 'text as int';"
                           "UPDATE prefs SET value = 4294967296 WHERE key = 'too big';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Declared before the store, which is given its address, so that it is destroyed after it.
    Log log;
    auto recorder = log.addRecorder();
    PreferenceStore store(file, &log);
    // A bad row costs only itself; the others still load.
    EXPECT_EQ(store.getInt("good"), 7);
    EXPECT_FALSE(store.hasKey("text as int"));
    EXPECT_FALSE(store.hasKey("too big"));
    EXPECT_TRUE(recorder->contains(LogLevel::warn, "\"text as int\""));
    EXPECT_TRUE(recorder->contains(LogLevel::warn, "\"too big\""));
}

}  // namespace
}  // namespace engine
